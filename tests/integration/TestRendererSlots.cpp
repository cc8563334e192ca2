// The host drives the real renderer through its table of operations by slot
// number, as a host built without our headers would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"

namespace
{
// Reads the table pointer from the first word of the object and calls the entry as a plain
// function, with the renderer as first argument in place of this. Nothing checks R or the
// arguments against the slot's real signature. The argument types come from the values written at
// the call, so a float parameter needs 0.0f and not 0.
template <class R, class... A>
R CallSlot(CRender3D* renderer, int slot, A... args)
{
  using TFn = R (*)(CRender3D*, A...);
  void** table = *reinterpret_cast<void***>(renderer);
  return reinterpret_cast<TFn>(table[slot])(renderer, args...);
}

class RendererSlots : public ::testing::Test
{
protected:
  CHost mHost;
  CRender3D* mpRenderer = nullptr;

  void SetUp() override
  {
    mHost.mLog.mfSetPrintLevel(-1);
    // Set before the load, which already constructs the renderer and returns it.
    mHost.mbNoDisplay = 1;
    mpRenderer = mHost.mfLoadPlugin(CHost::mfPluginPath("Lumex"));
    ASSERT_NE(mpRenderer, nullptr);
  }
};

TEST_F(RendererSlots, KindFontAndCapabilities)
{
  EXPECT_EQ(CallSlot<int>(mpRenderer, 14), 4);

  // Slot 5 selects a font and answers with the number that took effect, and slot 6 reads it back.
  // Asking for 7 after 2 gives 0, so a bad number does not keep the former choice.
  EXPECT_EQ(CallSlot<int>(mpRenderer, 5, 2), 2);
  EXPECT_EQ(CallSlot<int>(mpRenderer, 6), 2);
  EXPECT_EQ(CallSlot<int>(mpRenderer, 5, 7), 0) << "fonts outside 0-3 select font 0";
  EXPECT_EQ(CallSlot<int>(mpRenderer, 6), 0);
  SFont* font = CallSlot<SFont*>(mpRenderer, 7);
  ASSERT_NE(font, nullptr);

  for (int slot : {56, 57, 58, 90})
    EXPECT_EQ(CallSlot<int>(mpRenderer, slot), 0) << "slot " << slot;
  uint8_t* gamma = CallSlot<uint8_t*>(mpRenderer, 59);
  uint8_t* gamma2 = CallSlot<uint8_t*>(mpRenderer, 60);
  EXPECT_NE(gamma, nullptr);
  EXPECT_NE(gamma, gamma2);
  EXPECT_EQ(CallSlot<int>(mpRenderer, 89), 0) << "no stencil bits, no stencil shadows";
}

TEST_F(RendererSlots, OpenWithoutDisplayAndCloseFollowTheOpenedFlag)
{
  // Slot 21 reads the opened flag, which goes 0, 1, 0 around the open in slot 12 and the close in
  // slot 13. Slots 15 and 16 run one frame in between.
  EXPECT_EQ(CallSlot<int>(mpRenderer, 21), 0);
  EXPECT_EQ(CallSlot<int>(mpRenderer, 12, "Lumex.opengl32"), 1);
  EXPECT_EQ(CallSlot<int>(mpRenderer, 21), 1);
  CallSlot<void>(mpRenderer, 15, 1, 0.0f, 2.5f);
  CallSlot<void>(mpRenderer, 16);
  CallSlot<void>(mpRenderer, 13, 1);
  EXPECT_EQ(CallSlot<int>(mpRenderer, 21), 0);
}

TEST_F(RendererSlots, DeviceNameIsTheHostsBuffer)
{
  CallSlot<void>(mpRenderer, 73, "Lumex.opengl32");
  EXPECT_STREQ(mHost.mszDeviceName, "Lumex.opengl32");
  char* name = CallSlot<char*>(mpRenderer, 72);
  // The addresses are compared, not the texts: slot 72 must hand out the host's own buffer and not
  // a copy.
  EXPECT_EQ(name, mHost.mszDeviceName);

  const std::string tooLong(kDeviceNameSize * 2, 'x');
  CallSlot<void>(mpRenderer, 73, tooLong.c_str());
  // A name twice the buffer's size is cut to leave one byte for the terminator, without which
  // strlen would run past the buffer.
  EXPECT_EQ(strlen(mHost.mszDeviceName), (size_t)kDeviceNameSize - 1);
}

TEST_F(RendererSlots, DestroyFreesTheRendererAndUnregistersItsVariables)
{
  ASSERT_EQ(mHost.mMemory.mfLiveWithTag("new CRender3DOpenGL"), 1);
  // Taken before the destruction, to be matched by the same number of unregistrations.
  int registered = mHost.mConsole.mnRegisterCalls;
  EXPECT_GT(registered, 0);
  CallSlot<CRender3D*>(mpRenderer, 11, 1);
  mHost.mpRenderer = nullptr;  // destroyed through the slot
  EXPECT_EQ(mHost.mMemory.mfLiveWithTag("new CRender3DOpenGL"), 0);
  EXPECT_EQ(mHost.mConsole.mnUnregisterCalls, registered);
}

TEST_F(RendererSlots, ModelLoadOfAMissingFile)
{
  EXPECT_EQ(CallSlot<CModel*>(mpRenderer, 20, "missing.tmm", 1), nullptr);
  // The same slot with 0 as its last argument raises instead of returning null.
  EXPECT_THROW(CallSlot<CModel*>(mpRenderer, 20, "missing.tmm", 0), CHostError);
  // Innermost first: the registry's load, its lookup, then the slot that called it.
  EXPECT_EQ(mHost.mLog.mfUnwindHistory(),
            (std::vector<std::string>{"CModel::mfLoadModel", "CModel::mfForName", "CRender3D::mfLoadModel"}));
}
}  // namespace

// The host's last key is read once, when a frame starts (slot 15), and kept
// for the whole frame whatever the host does with its variable meanwhile.
TEST_F(RendererSlots, TheLastKeyIsCopiedAtEachFrameStart)
{
  mHost.mnLastKey = 65;
  CallSlot<void>(mpRenderer, 15, 1, 0.0f, 0.0f);
  EXPECT_EQ(mpRenderer->mnLastKey, 65);
  mHost.mnLastKey = 66;
  EXPECT_EQ(mpRenderer->mnLastKey, 65);
  CallSlot<void>(mpRenderer, 16);
  // The first frame is ended before this one starts, and this second start is what brings 66 into
  // the renderer's field.
  CallSlot<void>(mpRenderer, 15, 2, 0.0f, 0.0f);
  EXPECT_EQ(mpRenderer->mnLastKey, 66);
  CallSlot<void>(mpRenderer, 16);
}
