/*
 * Checks how stored setting texts turn into what the controls show, and what Apply writes back. A
 * case puts one value into a document, opens a page on fake controls, reads the control and
 * applies the page. The first table covers the general fields, found by key through the page's own
 * field list. The others cover RenderDevice, one stored text that the video page splits over a
 * subsystem combo and a driver edit. That page also keeps a driver text per subsystem, so those
 * tests switch the combo and look at the edit again.
 */
#include "setup/SetupIds.h"
#include "tests/setup/SetupTest.h"

#include <gtest/gtest.h>

namespace
{
// The values index the list from MakeSetupPages, so their order must follow the order of the pages
// there.
enum EPage
{
  kVideo,
  kSound,
  kRender
};

// What a control shows, as text: a combo's entry, the checked radio's id, a
// check's state, a slider's position or an edit's text.
std::string Shown(CFakeControls& controls, const SField& field)
{
  // Picks the part of the fake controls that belongs to the field's kind, so that one table can
  // compare them all as text.
  switch (field.meKind)
  {
  case EFieldKind::ComboText:
  case EFieldKind::ComboIndex:
  case EFieldKind::ComboMapped:
    return controls.mfComboText(field.mnId);
  case EFieldKind::Radio:
    // A radio field owns consecutive control ids, one per entry starting at mnId. With nothing
    // checked the result is "", as for a combo without a selection.
    for (int i = 0; i < (int)field.mEntries.size(); i++)
      if (controls.mChecks[field.mnId + i])
        return std::to_string(field.mnId + i);
    return "";
  case EFieldKind::Slider:
    return std::to_string(controls.mSliders[field.mnId]);
  case EFieldKind::Int:
  case EFieldKind::Float:
    return controls.mTexts[field.mnId];
  default:
    return std::to_string(controls.mChecks[field.mnId]);
  }
}

// One stored value, followed from the document to the control and back.
struct SMappingCase
{
  EPage mePage;
  const char* mszKey;     // in the field's section
  const char* mszStored;  // nullptr: absent
  const char* mszShown;
  const char* mszWritten;  // after Apply of the untouched page
};

TEST(SetupMappings, StoredValuesShowAndWriteBackSo)
{
  // A slider has 255 steps for the range 0 to 1: 0.5 * 255 = 127.5 goes to 128, and 128 / 255 is
  // written as 0.502. Values outside are held at the ends, so 2.0 gives 255. Frequency and Bits go
  // up to the next choice: 22051 shows 44100, and 12 shows 16. SkyFlat, NoPortals and NoFog are
  // shown inverted, so a stored 5 for NoFog leaves its box empty and is written as 1.
  const SMappingCase cases[] = {
    {kSound, "AudioDevice", "A3D", "1040", "A3D"},
    {kSound, "AudioDevice", "directsound", "1039", "DirectSound"},
    {kSound, "AudioDevice", "Miles", "1038", "Auto"},
    {kSound, "AudioDevice", nullptr, "1038", "Auto"},
    {kSound, "Frequency", "16000", "22050", "22050"},
    {kSound, "Frequency", "11025", "11025", "11025"},
    {kSound, "Frequency", "8000", "11025", "11025"},
    {kSound, "Frequency", "22050", "22050", "22050"},
    {kSound, "Frequency", "22051", "44100", "44100"},
    {kSound, "Bits", "8", "8", "8"},
    {kSound, "Bits", "4", "8", "8"},
    {kSound, "Bits", "12", "16", "16"},
    {kSound, "NoSound", "on", "1", "1"},
    {kSound, "UseEAX", "0", "0", "0.000"},
    {kSound, "UseReflections", "0", "0", "0"},
    // Sliders round to the nearest step, so applying again changes nothing.
    {kSound, "SFXVolume", "0.392", "100", "0.392"},
    {kSound, "SFXVolume", "0.5", "128", "0.502"},
    {kSound, "CDVolume", "0.002", "1", "0.004"},
    {kSound, "CDVolume", "2.0", "255", "1.000"},
    {kSound, "CDVolume", "-1", "0", "0.000"},
    {kRender, "SkyFlat", "1", "0", "1"},
    {kRender, "NoPortals", "0", "1", "0"},
    {kRender, "NoFog", "5", "0", "1"},
    {kRender, "Coronas", "2", "1", "1"},
    {kRender, "Coronas", "yes", "1", "1"},  // not an integer: the default
    {kRender, "TextureMode", "GL_LINEAR_MIPMAP_LINEAR", "Trilinear", "GL_LINEAR_MIPMAP_LINEAR"},
    {kRender, "TextureMode", "GL_NEAREST", "Bilinear", "GL_LINEAR_MIPMAP_NEAREST"},
    {kRender, "DeviceIID", "tnlhal", "TnLHAL", "TnLHAL"},
    {kRender, "UseTrilinear", "0", "Bilinear", "0"},
    {kRender, "TexResolution", "0", "Low", "0"},
    // Stored values that match no entry show no selection and are kept.
    {kVideo, "ColorDepth", "15", "", "15"},
    {kVideo, "ZDepth", "8", "", "8"},
    {kRender, "TexResolution", "5", "", "5"},
    {kRender, "SkyQuality", "-1", "", "-1"},
    {kRender, "DeviceIID", "Voodoo", "", "Voodoo"},
    {kRender, "UseTrilinear", "7", "", "7"},
    {kVideo, "Gamma", nullptr, "1.000", "1.000"},
    {kVideo, "Width", "1024", "1024", "1024"},
  };
  for (const SMappingCase& test : cases)
  {
    auto pages = MakeSetupPages();
    CSetupPage& page = *pages[test.mePage];
    const SField* field = nullptr;
    // Looks at the key name alone and runs to the end, so the last match wins. A key that one page
    // has under two sections cannot be told apart here.
    for (const SField& candidate : page.mfFields())
      if (IniSameName(candidate.mszKey, test.mszKey))
        field = &candidate;
    ASSERT_NE(field, nullptr) << test.mszKey;
    CSetupIni ini;
    // An absent key is left unset, so that the page has to fall back to its default.
    if (test.mszStored)
      ini.mfSet(field->mszSection, field->mszKey, test.mszStored);
    CFakeControls controls;
    OpenPage(page, ini, controls);
    std::string where = std::string(test.mszKey) + "=" + (test.mszStored ? test.mszStored : "(absent)");
    EXPECT_EQ(Shown(controls, *field), test.mszShown) << where;
    // The first round may change the text, and the later ones must not. For 0.5 the first writes
    // 0.502, which reopens as 0.502 * 255 = 128.01, again step 128, and so stays 0.502.
    for (int apply = 0; apply < 3; apply++)
    {
      ASSERT_TRUE(ApplyPage(page, ini, controls)) << where;
      EXPECT_EQ(ini.mfGetString(field->mszSection, field->mszKey, "(absent)"), test.mszWritten) << where;
      OpenPage(page, ini, controls);
    }
  }
}

struct SDeviceCase
{
  const char* mszStored;  // nullptr: absent
  const char* mszSubsystem;
  const char* mszDriver;
};

TEST(SetupMappings, RenderDeviceShowsSubsystemAndDriver)
{
  // The text splits at its first dot, so "Lumex.a.b" has the driver "a.b". The subsystem name is
  // matched blind to case, and an unknown one shows Auto but keeps its driver text. A name without
  // a dot shows the driver "auto", while a plain or absent Auto shows none.
  const SDeviceCase cases[] = {
    {nullptr, "Auto", ""},
    {"Auto", "Auto", ""},
    {"Lumex.opengl32", "OpenGL", "opengl32"},
    {"quarn.HAL", "Direct3D", "HAL"},
    {"Foo", "Auto", "auto"},
    {"Lumex", "OpenGL", "auto"},
    {"Lumex.a.b", "OpenGL", "a.b"},
    {"Other.x", "Auto", "x"},
  };
  for (const SDeviceCase& test : cases)
  {
    CSetupIni ini;
    if (test.mszStored)
      ini.mfSet("Engine", "RenderDevice", test.mszStored);
    CVideoPage page;
    CFakeControls controls;
    OpenPage(page, ini, controls);
    const char* stored = test.mszStored ? test.mszStored : "(absent)";
    EXPECT_EQ(controls.mfComboText(IDC_SUBSYSTEM), test.mszSubsystem) << stored;
    EXPECT_EQ(controls.mTexts[IDC_DRIVER], test.mszDriver) << stored;
  }
}

// The members follow the order of the steps: load, choose, look, type, apply.
struct SSwitchCase
{
  const char* mszStored;
  int mnChoose;             // subsystem index, -1 to keep
  const char* mszShownAfter;
  const char* mszTyped;     // nullptr: leave the driver text
  const char* mszWritten;
};

TEST(SetupMappings, RenderDeviceRemembersADriverPerSubsystem)
{
  // A subsystem with no driver of its own yet starts at "Auto" and is written as "Quarn.Auto". An
  // emptied driver drops the dot as well, giving "Quarn". Under the Auto subsystem the driver text
  // does not reach the document, so "ignored" is still written as "Auto".
  const SSwitchCase cases[] = {
    {"Lumex.opengl32", -1, "opengl32", nullptr, "Lumex.opengl32"},
    {"Lumex.opengl32", CVideoPage::Direct3D, "Auto", nullptr, "Quarn.Auto"},
    {"Lumex.opengl32", CVideoPage::Direct3D, "Auto", "", "Quarn"},
    {"Lumex.opengl32", CVideoPage::Auto, "", "ignored", "Auto"},
    {"Foo", -1, "auto", nullptr, "Auto"},
    {"Auto", CVideoPage::OpenGL, "Auto", "mesa", "Lumex.mesa"},
  };
  for (const SSwitchCase& test : cases)
  {
    CSetupIni ini;
    ini.mfSet("Engine", "RenderDevice", test.mszStored);
    CVideoPage page;
    CFakeControls controls;
    OpenPage(page, ini, controls);
    if (test.mnChoose >= 0)
    {
      // The selection changes first and the page is told afterwards, the order in which a real
      // combo box reports a change.
      controls.mCombos[IDC_SUBSYSTEM] = test.mnChoose;
      page.mfComboChanged(IDC_SUBSYSTEM, controls);
    }
    EXPECT_EQ(controls.mTexts[IDC_DRIVER], test.mszShownAfter) << test.mszStored << " " << test.mnChoose;
    // Null and "" differ here: null leaves the edit alone, "" empties it.
    if (test.mszTyped)
      controls.mTexts[IDC_DRIVER] = test.mszTyped;
    ASSERT_TRUE(ApplyPage(page, ini, controls));
    EXPECT_EQ(ini.mfGetString("Engine", "RenderDevice", ""), test.mszWritten) << test.mszStored << " " << test.mnChoose;
  }
}

TEST(SetupMappings, SwitchingBackShowsWhatWasTyped)
{
  CSetupIni ini;
  ini.mfSet("Engine", "RenderDevice", "Lumex.opengl32");
  CVideoPage page;
  CFakeControls controls;
  OpenPage(page, ini, controls);
  // Each subsystem is visited twice after loading, except that OpenGL is also where the page
  // starts. The first visit shows the initial text and types a new one, and the second must show
  // what was typed.
  const struct
  {
    int mnChoose;
    const char* mszShown;
    const char* mszType;
  } steps[] = {{CVideoPage::Direct3D, "Auto", "RGB"}, {CVideoPage::Auto, "", "x"}, {CVideoPage::OpenGL, "opengl32", "gl2"},
               {CVideoPage::Direct3D, "RGB", nullptr}, {CVideoPage::OpenGL, "gl2", nullptr}, {CVideoPage::Auto, "x", nullptr}};
  for (const auto& step : steps)
  {
    controls.mCombos[IDC_SUBSYSTEM] = step.mnChoose;
    page.mfComboChanged(IDC_SUBSYSTEM, controls);
    EXPECT_EQ(controls.mTexts[IDC_DRIVER], step.mszShown) << step.mnChoose;
    // Typing goes to the control alone; the page picks the text up at the next mfComboChanged,
    // before it shows the other driver.
    if (step.mszType)
      controls.mTexts[IDC_DRIVER] = step.mszType;
  }
  // The page holds the text without any Apply, even though Auto is the subsystem selected now.
  EXPECT_EQ(page.mfDriver(CVideoPage::Direct3D), "RGB");
}
}  // namespace
