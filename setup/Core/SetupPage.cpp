/*
 * Moves settings between the document and a page's controls, driven by the field table. mfRead
 * turns stored text into values, mfExchange passes them to or from the controls, and mfWrite turns
 * them back into text. The values sit in a vector parallel to the table, and each field's kind
 * picks the conversion in every step. Text that matches no combo entry is kept beside index -1, so
 * it survives a save unless the user picks an entry.
 */
#include "setup/Core/SetupPage.h"

#include <cmath>
#include <cstdio>

namespace
{
const int kSliderTop = 255;

bool IsCombo(EFieldKind kind)
{
  return kind == EFieldKind::ComboText || kind == EFieldKind::ComboIndex || kind == EFieldKind::ComboMapped;
}

// Gives -1 for text outside the list, which FieldText later takes as a sign to write the stored
// text back.
int EntryIndex(const SField& field, const std::string& stored)
{
  for (size_t i = 0; i < field.mEntries.size(); i++)
    if (IniSameName(stored, field.mEntries[i]))
      return (int)i;
  return -1;
}

int SliderPosition(float value)
{
  // Volume 0.5 is 127.5, rounded to 128; it is written as 128 / 255 = "0.502", which reads back as
  // 128, so repeated saves do not drift. Values below 0 or above 1 end at the nearest end of the
  // slider.
  long position = std::lround(value * kSliderTop);
  return position < 0 ? 0 : position > kSliderTop ? kSliderTop : (int)position;
}

std::string FloatText(double value)
{
  char text[64];
  snprintf(text, sizeof(text), "%.3f", value);
  return text;
}

SFieldValue ReadField(const SField& field, const CSetupIni& ini)
{
  SFieldValue value;
  int defInt = 0;
  float defFloat = 0;
  // The default is parsed both ways and the kind decides which one counts. A text default such as
  // "Best" leaves both at 0, unused by ComboText.
  sscanf(field.mszDefault, "%d", &defInt);
  sscanf(field.mszDefault, "%f", &defFloat);
  const char* section = field.mszSection;
  const char* key = field.mszKey;
  switch (field.meKind)
  {
  case EFieldKind::Check:
  case EFieldKind::CheckFloat:
  case EFieldKind::Int:
    // The integer scan also reads what CheckFloat writes: "1.000" stops at the point and gives 1.
    value.mnValue = ini.mfGetInt(section, key, defInt);
    // Checks become exactly 0 or 1, so a stored 5 is saved as 1.
    if (field.meKind != EFieldKind::Int)
      value.mnValue = value.mnValue != 0;
    break;
  case EFieldKind::CheckInverted:
    value.mnValue = ini.mfGetInt(section, key, defInt) == 0;
    break;
  case EFieldKind::CheckBool:
    value.mnValue = ini.mfGetBool(section, key, defInt);
    break;
  case EFieldKind::Float:
    value.mfValue = ini.mfGetFloat(section, key, defFloat);
    break;
  case EFieldKind::Slider:
    value.mnValue = SliderPosition(ini.mfGetFloat(section, key, defFloat));
    break;
  case EFieldKind::ComboText:
    value.mStored = ini.mfGetString(section, key, field.mszDefault);
    value.mnValue = EntryIndex(field, value.mStored);
    break;
  case EFieldKind::ComboIndex:
    value.mStored = ini.mfGetString(section, key, field.mszDefault);
    value.mnValue = ini.mfGetInt(section, key, defInt);
    // With two entries a stored "7" becomes -1, and the text "7" is what goes back to the file.
    if (value.mnValue < 0 || value.mnValue >= (int)field.mEntries.size())
      value.mnValue = -1;
    break;
  case EFieldKind::ComboMapped:
  case EFieldKind::Radio:
    value.mStored = ini.mfGetString(section, key, field.mszDefault);
    value.mnValue = field.mfnSelect(value.mStored);
    break;
  }
  return value;
}

// The text a field writes; empty removes the key.
std::string FieldText(const SField& field, const SFieldValue& value)
{
  // Guards the indexing below. It is false for -1, and also for kinds without entries, which do
  // not use it.
  bool chosen = value.mnValue >= 0 && value.mnValue < (int)field.mEntries.size();
  switch (field.meKind)
  {
  case EFieldKind::Check:
  case EFieldKind::CheckBool:
    return value.mnValue ? "1" : "0";
  case EFieldKind::CheckInverted:
    return value.mnValue ? "0" : "1";
  case EFieldKind::CheckFloat:
    return FloatText(value.mnValue ? 1 : 0);
  case EFieldKind::Int:
    return std::to_string(value.mnValue);
  case EFieldKind::Float:
    return FloatText(value.mfValue);
  case EFieldKind::Slider:
    // The double cast prevents integer division, which would give 0 for every position below 255.
    return FloatText(value.mnValue / (double)kSliderTop);
  case EFieldKind::ComboText:
    return chosen ? field.mEntries[value.mnValue] : value.mStored;
  case EFieldKind::ComboIndex:
    return chosen ? std::to_string(value.mnValue) : value.mStored;
  case EFieldKind::ComboMapped:
  case EFieldKind::Radio:
    return chosen ? field.mWritten[value.mnValue] : value.mStored;
  }
  return value.mStored;
}

void ExchangeRadio(CDataExchange& dx, const SField& field, SFieldValue& value)
{
  IDialogControls& controls = dx.mfControls();
  // Showing sets each button, so the old choice is cleared too. Saving takes the checked button's
  // index; if none is checked, the value stays as it was.
  for (int i = 0; i < (int)field.mEntries.size(); i++)
  {
    if (!dx.mfSaving())
      controls.mfSetCheck(field.mnId + i, i == value.mnValue);
    else if (controls.mfGetCheck(field.mnId + i))
      value.mnValue = i;
  }
}

void ExchangeField(CDataExchange& dx, const SField& field, SFieldValue& value)
{
  // A field without limits has 0 for both and skips the check.
  bool ranged = field.mfMin < field.mfMax;
  switch (field.meKind)
  {
  case EFieldKind::Check:
  case EFieldKind::CheckInverted:
  case EFieldKind::CheckBool:
  case EFieldKind::CheckFloat:
    dx.mfCheck(field.mnId, value.mnValue);
    break;
  case EFieldKind::Int:
    // The text is exchanged before the range check, so that on saving the check sees the number
    // taken from the edit.
    dx.mfText(field.mnId, value.mnValue);
    if (ranged)
      dx.mfRange(field.mnId, value.mnValue, (int)field.mfMin, (int)field.mfMax);
    break;
  case EFieldKind::Float:
    // mszShow shapes only what the edit shows; the file gets three decimals from FloatText.
    dx.mfText(field.mnId, value.mfValue, field.mszShow);
    if (ranged)
      dx.mfRange(field.mnId, value.mfValue, field.mfMin, field.mfMax);
    break;
  case EFieldKind::Slider:
    dx.mfSlider(field.mnId, value.mnValue);
    break;
  case EFieldKind::ComboText:
  case EFieldKind::ComboIndex:
  case EFieldKind::ComboMapped:
    dx.mfComboIndex(field.mnId, value.mnValue);
    break;
  case EFieldKind::Radio:
    ExchangeRadio(dx, field, value);
    break;
  }
}
}  // namespace

// The table is referenced, not copied, so it must outlive the page. The values are sized once to
// match it and stay zero until mfRead fills them.
CSetupPage::CSetupPage(int dialogId, const char* title, std::span<const SField> fields)
  : mnDialogId(dialogId), mszTitle(title), mFields(fields), mValues(fields.size())
{
}

int CSetupPage::mfIndexOf(int id) const
{
  for (size_t i = 0; i < mFields.size(); i++)
    if (mFields[i].mnId == id)
      return (int)i;
  return -1;
}

const SFieldValue& CSetupPage::mfValue(int id) const
{
  // Static, so the returned reference stays valid; its -1 reads as no selection for an id the page
  // does not have.
  static const SFieldValue kNone{-1, 0, {}};
  int index = mfIndexOf(id);
  return index < 0 ? kNone : mValues[index];
}

void CSetupPage::mfInitControls(IDialogControls& controls) const
{
  for (const SField& field : mFields)
  {
    if (IsCombo(field.meKind))
      controls.mfFillCombo(field.mnId, std::vector<std::string>(field.mEntries.begin(), field.mEntries.end()));
    else if (field.meKind == EFieldKind::Slider)
      controls.mfSetSliderRange(field.mnId, 0, kSliderTop);
  }
}

void CSetupPage::mfRead(const CSetupIni& ini)
{
  for (size_t i = 0; i < mFields.size(); i++)
    mValues[i] = ReadField(mFields[i], ini);
}

void CSetupPage::mfExchange(CDataExchange& dx)
{
  for (size_t i = 0; i < mFields.size(); i++)
    ExchangeField(dx, mFields[i], mValues[i]);
}

// Every field is written, changed or not, so a key absent from the file appears with its default
// after a save. An empty text, as from a combo whose stored value was empty, removes the key
// instead.
void CSetupPage::mfWrite(CSetupIni& ini) const
{
  for (size_t i = 0; i < mFields.size(); i++)
    ini.mfSet(mFields[i].mszSection, mFields[i].mszKey, FieldText(mFields[i], mValues[i]));
}
