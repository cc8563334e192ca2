/*
 * Moves values between dialog controls and variables, with one exchange function serving both
 * directions. UpdateData builds a CDataExchange whose save flag picks the direction, and each call
 * in the exchange then reads or writes one control. A refused value goes through mfFail, which
 * prompts and throws, so the remaining calls are skipped and UpdateData returns false. Values
 * stored before the refusal are not rolled back.
 */
#include "setup/Core/DataExchange.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{
bool OnlyBlanksFrom(const char* text)
{
  while (*text == ' ' || *text == '\t')
    text++;
  return *text == 0;
}

std::string Format(const char* format, double value)
{
  // Longer results are cut to 63 characters. The format must hold one conversion for a double.
  char text[64];
  snprintf(text, sizeof(text), format, value);
  return text;
}
}  // namespace

bool ParseIntText(const std::string& text, int& value)
{
  const char* start = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  long parsed = strtol(start, &end, 10);
  // Where long is wider than int, 3000000000 parses without ERANGE and only the INT_MAX test stops
  // it. Blanks may follow the number, but "12a" is refused, and `value` is left alone.
  if (end == start || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX || !OnlyBlanksFrom(end))
    return false;
  value = (int)parsed;
  return true;
}

bool ParseFloatText(const std::string& text, double& value)
{
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  double parsed = strtod(start, &end);
  // A NaN is the one value unequal to itself, and would slip through mfRange because its
  // comparisons are all false.
  if (end == start || errno == ERANGE || !OnlyBlanksFrom(end) || parsed != parsed)
    return false;
  value = parsed;
  return true;
}

void CDataExchange::mfFail(int id, const std::string& prompt)
{
  mControls.mfPrompt(id, prompt);
  throw SDataExchangeFailure{id};
}

void CDataExchange::mfText(int id, int& value)
{
  if (!mbSave)
    return mControls.mfSetText(id, std::to_string(value));
  if (!ParseIntText(mControls.mfGetText(id), value))
    mfFail(id, "Please enter an integer.");
}

void CDataExchange::mfText(int id, double& value, const char* format)
{
  if (!mbSave)
    return mControls.mfSetText(id, Format(format, value));
  if (!ParseFloatText(mControls.mfGetText(id), value))
    mfFail(id, "Please enter a number.");
}

void CDataExchange::mfText(int id, std::string& value)
{
  if (mbSave)
    value = mControls.mfGetText(id);
  else
    mControls.mfSetText(id, value);
}

// Checks the variable, not the control, so it belongs after the mfText call that stores it. Both
// bounds are allowed values, and nothing is checked when loading.
void CDataExchange::mfRange(int id, int value, int low, int high)
{
  if (mbSave && (value < low || value > high))
    mfFail(id, "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".");
}

void CDataExchange::mfRange(int id, double value, double low, double high)
{
  if (mbSave && (value < low || value > high))
    mfFail(id, "Please enter a number between " + Format("%g", low) + " and " + Format("%g", high) + ".");
}

void CDataExchange::mfCheck(int id, int& value)
{
  // Any nonzero state is stored as 1, so a state of 2 does not survive the exchange.
  if (mbSave)
    value = mControls.mfGetCheck(id) ? 1 : 0;
  else
    mControls.mfSetCheck(id, value ? 1 : 0);
}

void CDataExchange::mfComboIndex(int id, int& value)
{
  if (mbSave)
    value = mControls.mfGetComboIndex(id);
  else
    mControls.mfSetComboIndex(id, value);
}

void CDataExchange::mfSlider(int id, int& value)
{
  if (mbSave)
    value = mControls.mfGetSlider(id);
  else
    mControls.mfSetSlider(id, value);
}

// Only a refused value is caught here; other exceptions from `exchange` pass on to the caller.
bool UpdateData(IDialogControls& controls, bool save, const std::function<void(CDataExchange&)>& exchange)
{
  CDataExchange dx(controls, save);
  try
  {
    exchange(dx);
  }
  catch (const SDataExchangeFailure&)
  {
    return false;
  }
  return true;
}
