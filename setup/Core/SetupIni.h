// The settings document: `Tavro.ini` kept with its structure (sections, keys,
// comment lines) so that writing it back changes only what was set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A comment line as it stood in the file: "" for an empty line, otherwise the
// text starting at the comment character ';'.
using TIniComments = std::vector<std::string>;

struct SIniKey
{
  std::string mName;
  std::string mValue;  // any bytes
  TIniComments mComments;
};

struct SIniSection
{
  std::string mName;
  TIniComments mComments;
  std::vector<SIniKey> mKeys;
};

enum class EIniLoad
{
  Read,        // the file was read
  Missing,     // no file: an empty document
  Unreadable,  // the file exists but could not be read: an empty document that refuses to be saved
};

class CSetupIni
{
public:
  // Parses text as the file holds it; replaces the whole document.
  void mfParse(std::string_view text);
  // The file as `mfSave` writes it.
  std::string mfText() const;

  EIniLoad mfLoad(const std::string& fileName);
  // Writes through a temporary file beside the target and replaces the
  // target only when the whole text is written. On failure returns false
  // and `reason` says why; the old file is left as it was.
  bool mfSave(const std::string& fileName, std::string& reason) const;

  // The load result and its reason (empty unless Unreadable).
  EIniLoad mfLoadState() const { return meLoad; }
  const std::string& mfLoadReason() const { return mLoadReason; }

  const SIniKey* mfFind(std::string_view section, std::string_view key) const;
  std::string mfGetString(std::string_view section, std::string_view key, std::string_view def) const;
  float mfGetFloat(std::string_view section, std::string_view key, float def) const;
  int mfGetInt(std::string_view section, std::string_view key, int def) const;
  int mfGetBool(std::string_view section, std::string_view key, int def) const;

  // An empty text removes the key.
  void mfSet(std::string_view section, std::string_view key, std::string_view text);

  const std::vector<SIniSection>& mfSections() const { return mSections; }
  const TIniComments& mfTrailing() const { return mTrailing; }

private:
  SIniSection* mfSection(std::string_view name);

  std::vector<SIniSection> mSections;
  TIniComments mTrailing;  // comment lines after the last key
  bool mbByteOrderMark = false;  // the text began with a UTF-8 byte-order mark, and is written with one
  EIniLoad meLoad = EIniLoad::Missing;
  std::string mLoadReason;
};

// Case-blind equality of names; bytes above 127 compare as unsigned.
bool IniSameName(std::string_view a, std::string_view b);
