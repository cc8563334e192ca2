/*
 * Looks up and changes keys in the parsed document. Getters go through mfFind and turn the stored
 * text into the wanted type on each call, while mfSet edits the same sections in place. Searches
 * run from the front and ignore case, so with duplicate names the first section and its first
 * matching key are both read and changed.
 */
#include "setup/Core/SetupIni.h"

#include <cctype>
#include <cstdio>

bool IniSameName(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); i++)
    if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
      return false;
  return true;
}

SIniSection* CSetupIni::mfSection(std::string_view name)
{
  for (SIniSection& section : mSections)
    if (IniSameName(section.mName, name))
      return &section;
  return nullptr;
}

const SIniKey* CSetupIni::mfFind(std::string_view section, std::string_view key) const
{
  // The cast only shares the lookup with mfSet; nothing is changed here. The returned pointer
  // lasts until the sections or keys are next modified.
  SIniSection* found = const_cast<CSetupIni*>(this)->mfSection(section);
  if (!found)
    return nullptr;
  for (const SIniKey& entry : found->mKeys)
    if (IniSameName(entry.mName, key))
      return &entry;
  return nullptr;
}

std::string CSetupIni::mfGetString(std::string_view section, std::string_view key, std::string_view def) const
{
  const SIniKey* entry = mfFind(section, key);
  return std::string(entry ? std::string_view(entry->mValue) : def);
}

namespace
{
// The value read with a scanf format; the default when absent or unreadable.
template <typename T>
T Scanned(const SIniKey* entry, const char* format, T def)
{
  T value = def;
  // An empty or non-numeric value gives the default, while a numeric start is enough: "12abc" read
  // with %d gives 12.
  if (entry && sscanf(entry->mValue.c_str(), format, &value) != 1)
    value = def;
  return value;
}
}  // namespace

float CSetupIni::mfGetFloat(std::string_view section, std::string_view key, float def) const
{
  return Scanned(mfFind(section, key), "%f", def);
}

int CSetupIni::mfGetInt(std::string_view section, std::string_view key, int def) const
{
  return Scanned(mfFind(section, key), "%d", def);
}

// The default applies only when the key is absent. A present value that is not recognized, even an
// empty one, gives 0; "10" gives 1 by its first character.
int CSetupIni::mfGetBool(std::string_view section, std::string_view key, int def) const
{
  const SIniKey* entry = mfFind(section, key);
  if (!entry)
    return def;
  const std::string& value = entry->mValue;
  if (IniSameName(value, "yes") || IniSameName(value, "true") || IniSameName(value, "on"))
    return 1;
  return !value.empty() && value[0] == '1';
}

void CSetupIni::mfSet(std::string_view section, std::string_view key, std::string_view text)
{
  SIniSection* found = mfSection(section);
  if (!found)
  {
    // Removing a key from an absent section must not create that section.
    if (text.empty())
      return;
    SIniSection added;
    added.mName = section;
    // An empty comment line separates the new section from the one before it; the first section
    // needs none.
    if (!mSections.empty())
      added.mComments.push_back("");
    mSections.push_back(added);
    // Taken after the push, which may move the sections in memory.
    found = &mSections.back();
  }
  std::vector<SIniKey>& keys = found->mKeys;
  for (size_t i = 0; i < keys.size(); i++)
  {
    if (!IniSameName(keys[i].mName, key))
      continue;
    // Erasing takes the key's comment lines with it; a new value keeps them, along with the name's
    // spelling and place.
    if (text.empty())
      keys.erase(keys.begin() + (long)i);
    else
      keys[i].mValue = text;
    return;
  }
  if (!text.empty())
    keys.push_back(SIniKey{std::string(key), std::string(text), {}});
}
