// Every entry point of the list as a C function: it records its call, fails
// when asked to, and otherwise answers through its FakeImpl overload or with 0.
#include <cstring>

#include "FakeGLBehaviour.h"
#include "FakeGLExport.h"
#include "FakeGLState.h"

namespace
{
// The body behind each exported function: record, then fail if asked, then answer. One instance
// exists per entry point, chosen by P.
template <class R, EGLProc P>
struct TFakeCall
{
  const char* mszName;

  template <class... A>
  R operator()(A... args) const
  {
    const SFakeState& state = Fake();
    // Recording comes before the failure check, so a test also sees the calls that failed.
    if (state.mbRecord)
    {
      std::string text;
      (FakeArg(text, args), ...);
      FakeRecord(mszName, text);
    }
    // The empty check spares the name lookup on ordinary calls. R() is also valid for void.
    if (!state.mFailing.empty() && FakeFails(mszName))
      return R();
    // Asks the compiler whether an overload accepts this tag with these argument types.
    constexpr bool kHasImpl = requires(A... a) { FakeImpl(TFakeTag<P>{}, a...); };
    static_assert(kHasImpl || !kFakeBehaves<P>, "a listed behaviour has no matching FakeImpl");
    if constexpr (kHasImpl)
      return static_cast<R>(FakeImpl(TFakeTag<P>{}, args...));
    else
      return R();
  }
};
}  // namespace

// params and args carry their own parentheses, so args directly forms the call on the temporary
// TFakeCall.
#define FAKEGL_DEFINE(visibility, ret, name, params, args) \
  extern "C" visibility ret TAVRO_GLAPI name params        \
  {                                                        \
    return TFakeCall<ret, eGLProc_##name>{#name} args;     \
  }
#define FAKEGL_DEFINE_GL(ret, name, params, args, feature) FAKEGL_DEFINE(FAKEGL_VIS_GL, ret, name, params, args)
#define FAKEGL_DEFINE_WINDOW(ret, name, params, args, feature) \
  FAKEGL_DEFINE(FAKEGL_VIS_WINDOW, ret, name, params, args)
#define FAKEGL_DEFINE_EXT(ret, name, params, args, feature) FAKEGL_DEFINE(FAKEGL_VIS_EXT, ret, name, params, args)

TAVRO_GL11_FUNCS(FAKEGL_DEFINE_GL)
TAVRO_GL_WINDOW_FUNCS(FAKEGL_DEFINE_WINDOW)
TAVRO_GL_EXT_FUNCS(FAKEGL_DEFINE_EXT)

namespace
{
struct SFakeProc
{
  const char* mszName;
  void* mpAddress;
};

// Takes the function's address inside the library, so the table also reaches functions a variant
// does not export.
#define FAKEGL_PROC(ret, name, params, args, feature) {#name, reinterpret_cast<void*>(&name)},
const SFakeProc kExtensionProcs[] = {TAVRO_GL_EXT_FUNCS(FAKEGL_PROC)};
#undef FAKEGL_PROC
}  // namespace

// Compares whole names, case included; the caller has already ruled out null.
void* FakeExtensionProc(const char* name)
{
  for (const SFakeProc& proc : kExtensionProcs)
    if (strcmp(proc.mszName, name) == 0)
      return proc.mpAddress;
  return nullptr;
}
