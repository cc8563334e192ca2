// Moving values between a page's controls and its members, with the checks
// and prompts of the dialog data exchange: a refused value prompts the user,
// puts the caret in its control and stops the exchange, so the page stays open.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What the exchange needs of a page's controls; Win32 controls on Windows, a
// recording double in the tests.
class IDialogControls
{
public:
  virtual ~IDialogControls() = default;
  virtual std::string mfGetText(int id) = 0;
  virtual void mfSetText(int id, const std::string& text) = 0;
  virtual int mfGetCheck(int id) = 0;
  virtual void mfSetCheck(int id, int check) = 0;
  virtual void mfFillCombo(int id, const std::vector<std::string>& entries) = 0;
  virtual int mfGetComboIndex(int id) = 0;  // -1 without a selection
  virtual void mfSetComboIndex(int id, int index) = 0;
  virtual void mfSetSliderRange(int id, int low, int high) = 0;
  virtual int mfGetSlider(int id) = 0;
  virtual void mfSetSlider(int id, int position) = 0;
  // Shows a refused value's prompt and puts the caret in the control.
  virtual void mfPrompt(int id, const std::string& text) = 0;
};

// Thrown by a refused value; `UpdateData` ends the exchange with it.
struct SDataExchangeFailure
{
  int mnId;
};

class CDataExchange
{
public:
  CDataExchange(IDialogControls& controls, bool save) : mControls(controls), mbSave(save) {}

  bool mfSaving() const { return mbSave; }
  IDialogControls& mfControls() { return mControls; }

  void mfText(int id, int& value);
  void mfText(int id, double& value, const char* format);
  void mfText(int id, std::string& value);
  void mfRange(int id, int value, int low, int high);
  void mfRange(int id, double value, double low, double high);
  void mfCheck(int id, int& value);
  void mfComboIndex(int id, int& value);
  void mfSlider(int id, int& value);

  [[noreturn]] void mfFail(int id, const std::string& prompt);

private:
  IDialogControls& mControls;
  bool mbSave;
};

// Runs one exchange; false when a value was refused (the prompt was shown).
bool UpdateData(IDialogControls& controls, bool save, const std::function<void(CDataExchange&)>& exchange);

// The texts an edit must hold to pass.
bool ParseIntText(const std::string& text, int& value);
bool ParseFloatText(const std::string& text, double& value);
