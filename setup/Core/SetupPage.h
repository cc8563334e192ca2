// The settings pages as models: each control's key, default, range and
// mapping in a table, the values the page holds between the file and its
// controls, and the three steps of a page: read the document, exchange with
// the controls (both directions, with checks), write the document.
#pragma once

#include "setup/Core/DataExchange.h"
#include "setup/Core/SetupIni.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

enum class EFieldKind
{
  Check,          // integer key; written 0 or 1
  CheckInverted,  // integer key; the check shows it is 0
  CheckBool,      // boolean key ("yes", "true", "on", "1..."); written 0 or 1
  CheckFloat,     // integer key; written "%.3f"
  Int,            // edit; integer
  Float,          // edit; float written "%.3f"
  Slider,         // 0-255 = value x 255 rounded; written position / 255 with "%.3f"
  ComboText,      // the entry's text
  ComboIndex,     // the entry's index
  ComboMapped,    // `mfnSelect` picks the entry from the stored text; written from `mWritten`
  Radio,          // as ComboMapped, over the radio buttons mnId, mnId + 1, ...
};

struct SField
{
  int mnId;
  const char* mszSection;
  const char* mszKey;
  EFieldKind meKind;
  const char* mszDefault;  // as the key would hold it
  double mfMin = 0;        // a range when mfMin < mfMax
  double mfMax = 0;
  std::span<const char* const> mEntries = {};  // combo entries or radio names
  std::span<const char* const> mWritten = {};  // ComboMapped/Radio: the text of each entry in the file
  int (*mfnSelect)(const std::string& stored) = nullptr;
  const char* mszShow = "%.6g";  // how a Float edit shows its value
};

// What a page holds for one field.
struct SFieldValue
{
  int mnValue = 0;      // check, integer, slider position, entry or radio index (-1: none)
  double mfValue = 0;   // Float
  std::string mStored;  // combos: the stored text, kept when it matches no entry
};

class CSetupPage
{
public:
  CSetupPage(int dialogId, const char* title, std::span<const SField> fields);
  virtual ~CSetupPage() = default;

  int mfDialogId() const { return mnDialogId; }
  const char* mfTitle() const { return mszTitle; }
  std::span<const SField> mfFields() const { return mFields; }
  const SFieldValue& mfValue(int id) const;

  // Combo entries and slider ranges, once when the page's controls exist.
  virtual void mfInitControls(IDialogControls& controls) const;
  virtual void mfRead(const CSetupIni& ini);
  virtual void mfExchange(CDataExchange& dx);
  virtual void mfWrite(CSetupIni& ini) const;
  // A combo's selection changed by the user.
  virtual void mfComboChanged(int id, IDialogControls& controls) {}

protected:
  int mfIndexOf(int id) const;

private:
  int mnDialogId;
  const char* mszTitle;
  std::span<const SField> mFields;
  std::vector<SFieldValue> mValues;
};

// The Video page: the table's fields plus the render device, one remembered
// driver text per subsystem.
class CVideoPage : public CSetupPage
{
public:
  enum ESubsystem
  {
    OpenGL,
    Direct3D,
    Auto,
    Subsystems
  };

  CVideoPage();

  void mfInitControls(IDialogControls& controls) const override;
  void mfRead(const CSetupIni& ini) override;
  void mfExchange(CDataExchange& dx) override;
  void mfWrite(CSetupIni& ini) const override;
  void mfComboChanged(int id, IDialogControls& controls) override;

  int mfSubsystem() const { return mnSubsystem; }
  const std::string& mfDriver(int subsystem) const { return mDrivers[subsystem]; }

private:
  int mnSubsystem = Auto;
  std::string mDrivers[Subsystems];
};

// The pages in the sheet's order: Video, Sound, Render.
std::vector<std::unique_ptr<CSetupPage>> MakeSetupPages();

// The tables, for the tests.
std::span<const SField> VideoFields();
std::span<const SField> SoundFields();
std::span<const SField> RenderFields();
