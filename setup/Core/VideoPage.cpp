// The render device: the plug-in name, a '.', and the driver name. The page
// shows the subsystem the plug-in stands for and remembers a driver text for
// each subsystem while the program runs.
#include "setup/Core/SetupPage.h"
#include "setup/SetupIds.h"

namespace
{
const char* const kSubsystems[] = {"OpenGL", "Direct3D", "Auto"};
// Runs parallel to kSubsystems: mnSubsystem is both the combo row and the index here, so the two
// orders must stay alike.
const char* const kPlugins[] = {"Lumex", "Quarn", "Auto"};
}  // namespace

CVideoPage::CVideoPage() : CSetupPage(IDD_VIDEO, "Video", VideoFields()) {}

void CVideoPage::mfInitControls(IDialogControls& controls) const
{
  controls.mfFillCombo(IDC_SUBSYSTEM, std::vector<std::string>(std::begin(kSubsystems), std::end(kSubsystems)));
  CSetupPage::mfInitControls(controls);
}

void CVideoPage::mfRead(const CSetupIni& ini)
{
  std::string device = ini.mfGetString("Engine", "RenderDevice", "Auto");
  // A bare plug-in name gets a driver, so "Quarn" is handled as "Quarn.auto"; a bare "Auto" keeps
  // no dot and ends with an empty driver text.
  if (device.find('.') == std::string::npos && !IniSameName(device, "Auto"))
    device += ".auto";
  size_t dot = device.find('.');
  std::string plugin = device.substr(0, dot);
  mnSubsystem = Auto;
  for (int i = OpenGL; i < Auto; i++)
    if (IniSameName(plugin, kPlugins[i]))
      mnSubsystem = i;
  for (int i = 0; i < Subsystems; i++)
    mDrivers[i] = i == Auto ? "" : "Auto";
  // "Quarn.primary" gives row 1 with "primary", while the other plug-in's row keeps "Auto". An
  // unknown plug-in leaves Auto chosen.
  mDrivers[mnSubsystem] = dot == std::string::npos ? "" : device.substr(dot + 1);
  CSetupPage::mfRead(ini);
}

void CVideoPage::mfExchange(CDataExchange& dx)
{
  dx.mfComboIndex(IDC_SUBSYSTEM, mnSubsystem);
  // The combo can report no selection as a negative index, so the range is restored before it
  // picks the driver text.
  if (mnSubsystem < 0 || mnSubsystem >= Subsystems)
    mnSubsystem = Auto;
  dx.mfText(IDC_DRIVER, mDrivers[mnSubsystem]);
  CSetupPage::mfExchange(dx);
}

void CVideoPage::mfComboChanged(int id, IDialogControls& controls)
{
  if (id != IDC_SUBSYSTEM)
    return;
  int chosen = controls.mfGetComboIndex(IDC_SUBSYSTEM);
  if (chosen < 0 || chosen >= Subsystems)
    return;
  // The typed text is stored under the old subsystem before the index moves, or it would be lost.
  mDrivers[mnSubsystem] = controls.mfGetText(IDC_DRIVER);
  mnSubsystem = chosen;
  controls.mfSetText(IDC_DRIVER, mDrivers[mnSubsystem]);
}

void CVideoPage::mfWrite(CSetupIni& ini) const
{
  std::string device = kPlugins[mnSubsystem];
  if (mnSubsystem != Auto && !mDrivers[mnSubsystem].empty())
    device += "." + mDrivers[mnSubsystem];
  ini.mfSet("Engine", "RenderDevice", device);
  CSetupPage::mfWrite(ini);
}
