/*
 * Ties the document to its file: loading records how the read went and parses the text, and saving
 * passes the document's text to ReplaceFile unless the last load was Unreadable.
 */
#include "setup/Core/FileText.h"
#include "setup/Core/SetupIni.h"

EIniLoad CSetupIni::mfLoad(const std::string& fileName)
{
  std::string text;
  mLoadReason.clear();
  switch (ReadWholeFile(fileName, text, mLoadReason))
  {
  case EFileRead::Read:
    meLoad = EIniLoad::Read;
    break;
  case EFileRead::Missing:
    meLoad = EIniLoad::Missing;
    break;
  case EFileRead::Failed:
    meLoad = EIniLoad::Unreadable;
    break;
  }
  // Runs for all three outcomes. Without a successful read the text is empty, so parsing clears
  // what an earlier load left.
  mfParse(text);
  return meLoad;
}

bool CSetupIni::mfSave(const std::string& fileName, std::string& reason) const
{
  // Saving over a file we could not read would drop every key we never saw.
  if (meLoad == EIniLoad::Unreadable)
  {
    reason = "it could not be read when the program started (" + mLoadReason + "), so it is kept as it is";
    return false;
  }
  return ReplaceFile(fileName, mfText(), reason);
}
