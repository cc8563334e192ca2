// The real plug-in opens the system's OpenGL library through the host, as a
// game would: libGL.so.1 on Linux, opengl32.dll with WGL on Windows and
// under Wine.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "RenderDll/Common/Renderer/Render3D.h"
#include "host/Host.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// The text after "GL_RENDERER: " in the driver report, or "" without one.
std::string ReportedRenderer(const CHostLogImpl& log)
{
  const std::string prefix = "GL_RENDERER: ";
  for (const SLogEntry& entry : log.mfEntries())
    if (entry.mnLevel == 4 && entry.mText.rfind(prefix, 0) == 0)
      return entry.mText.substr(prefix.size(), entry.mText.size() - prefix.size() - 1);
  return "";
}

TEST(GLOpenPlugin, OpensTheSystemLibraryThroughTheHost)
{
#if defined(__SANITIZE_ADDRESS__)
  // The system's driver keeps blocks of its own past its unloading.
  __lsan::ScopedDisabler driverLeaks;
#endif
  CHost host;
  host.mLog.mfSetPrintLevel(-1);
  CRender3D* renderer = host.mfLoadPlugin(CHost::mfPluginPath("Lumex"));
  ASSERT_NE(renderer, nullptr);
  for (int round = 0; round < 2; round++)
  {
    SCOPED_TRACE(round);
    host.mLog.mfClear();
    renderer->mfSetDeviceName("Lumex.opengl32");
    const int opened = renderer->mfOpen("Tavro");
    EXPECT_FALSE(ReportedRenderer(host.mLog).empty()) << "a context of the system's library";
    EXPECT_TRUE(host.mLog.mfContains("PIXELFORMAT: Color(", 4));
    // The fonts are the open's last step and need the effector system; a
    // build without it stops exactly there.
    EXPECT_TRUE(opened == 1 || host.mLog.mfContains("...Error loading fonts!\n", 4));
    EXPECT_EQ(renderer->mfIsOpened(), opened);
    std::string driver = host.mConsole.mfFind("gl_Driver")->mszValue;
    for (char& c : driver)
      c = (char)tolower((unsigned char)c);
    EXPECT_EQ(driver, "opengl32");
    renderer->mfClose(0);
    EXPECT_EQ(renderer->mfIsOpened(), 0);
    EXPECT_EQ(host.mhWnd, nullptr);
    EXPECT_FALSE(host.mLog.mfContains("WARNING", 7));
  }
  host.mfUnloadPlugin();
  EXPECT_EQ(host.mMemory.mfLiveWithTag("GLDriverString"), 0);
}
}  // namespace
