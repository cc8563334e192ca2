// Helpers of the settings editor's tests: texts with the file's line ends,
// and page controls kept in memory.
#pragma once

#include "setup/Core/DataExchange.h"

#include <map>
#include <string>
#include <vector>

// `text` with every "\n" written as the document writes line ends.
inline std::string Dos(const std::string& text)
{
  std::string out;
  for (char c : text)
  {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

class CFakeControls : public IDialogControls
{
public:
  std::string mfGetText(int id) override { return mTexts[id]; }
  void mfSetText(int id, const std::string& text) override { mTexts[id] = text; }
  int mfGetCheck(int id) override { return mChecks[id]; }
  void mfSetCheck(int id, int check) override { mChecks[id] = check; }
  void mfFillCombo(int id, const std::vector<std::string>& entries) override { mEntries[id] = entries; }
  int mfGetComboIndex(int id) override { return mCombos.count(id) ? mCombos[id] : -1; }
  void mfSetComboIndex(int id, int index) override
  {
    // A list combo refuses an index it does not have.
    mCombos[id] = index >= 0 && index < (int)mEntries[id].size() ? index : -1;
  }
  void mfSetSliderRange(int id, int low, int high) override { mRanges[id] = {low, high}; }
  int mfGetSlider(int id) override { return mSliders[id]; }
  void mfSetSlider(int id, int position) override { mSliders[id] = position; }
  void mfPrompt(int id, const std::string& text) override { mPrompts.push_back({id, text}); }

  // The shown entry of a combo, or "" without a selection.
  std::string mfComboText(int id)
  {
    int index = mfGetComboIndex(id);
    return index < 0 ? "" : mEntries[id][index];
  }

  std::map<int, std::string> mTexts;
  std::map<int, int> mChecks;
  std::map<int, std::vector<std::string>> mEntries;
  std::map<int, int> mCombos;
  std::map<int, std::pair<int, int>> mRanges;
  std::map<int, int> mSliders;
  std::vector<std::pair<int, std::string>> mPrompts;
};

#include "setup/Core/SetupPage.h"

// A page opened on `ini`: controls filled and loaded from the document.
inline void OpenPage(CSetupPage& page, const CSetupIni& ini, CFakeControls& controls)
{
  page.mfInitControls(controls);
  page.mfRead(ini);
  UpdateData(controls, false, [&](CDataExchange& dx) { page.mfExchange(dx); });
}

// Apply: the controls' values checked into the page, then written to `ini`.
inline bool ApplyPage(CSetupPage& page, CSetupIni& ini, CFakeControls& controls)
{
  if (!UpdateData(controls, true, [&](CDataExchange& dx) { page.mfExchange(dx); }))
    return false;
  page.mfWrite(ini);
  return true;
}
