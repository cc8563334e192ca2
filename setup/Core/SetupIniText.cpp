// The text form of the settings document: reading lines into sections, keys
// and comments, and writing them back.
#include "setup/Core/Base64.h"
#include "setup/Core/SetupIni.h"

namespace
{
const char kNewLine[] = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
const size_t kBase64Line = 76;

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// One line without its trailing control characters and leading blanks.
std::string_view CleanLine(std::string_view line)
{
  while (!line.empty() && (unsigned char)line.back() < ' ')
    line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front()))
    line.remove_prefix(1);
  return line;
}

// Base64 characters only, optionally ended by '=' padding.
bool IsContinuationLine(std::string_view line)
{
  if (line.empty())
    return false;
  size_t digits = line.find_last_not_of('=') + 1;  // 0 when the line is all padding
  for (size_t i = 0; i < digits; i++)
    if (!IsBase64Char((unsigned char)line[i]))
      return false;
  return true;
}

// A value that reads back exactly when written on the key's own line.
bool IsPlainValue(std::string_view value)
{
  if (value.empty())
    return true;
  if ((unsigned char)value.front() <= ' ' || (unsigned char)value.back() <= ' ')
    return false;
  for (char c : value)
    if ((unsigned char)c < ' ')
      return false;
  return true;
}

void WriteComments(std::string& out, const TIniComments& comments)
{
  for (const std::string& comment : comments)
    out.append(comment).append(kNewLine);
}

void WriteKey(std::string& out, const SIniKey& key)
{
  WriteComments(out, key.mComments);
  out.append(key.mName).append(" = ");
  if (IsPlainValue(key.mValue))
  {
    out.append(key.mValue).append(kNewLine);
    return;
  }
  std::string encoded = Base64Encode(key.mValue);
  out.append(kNewLine);
  for (size_t i = 0; i < encoded.size(); i += kBase64Line)
    out.append(encoded, i, kBase64Line).append(kNewLine);
  out.append(";/").append(key.mName).append(kNewLine);
}

// Reads the lines of a document one at a time.
class CIniReader
{
public:
  CIniReader(std::vector<SIniSection>& sections) : mSections(sections) {}

  void mfLine(std::string_view line)
  {
    if (mpContinued)
    {
      if (IsContinuationLine(line))
      {
        mEncoded.append(line);
        if (line.back() == '=')
          mfEndContinuation();
        return;
      }
      mfEndContinuation();
    }
    bool afterContinuation = mbJustContinued;
    mbJustContinued = false;
    if (line.empty() || line[0] == ';')
    {
      // Only the writer's own marker line closes a continuation.
      if (afterContinuation && line.size() > 2 && line[1] == '/' && IniSameName(line.substr(2), mContinuedName))
        return;
      mPending.emplace_back(line);
    }
    else if (line[0] == '[')
      mfSectionLine(line);
    else if (line.find('=') != std::string_view::npos && !mSections.empty())
      mfKeyLine(line);
  }

  void mfEnd(TIniComments& trailing)
  {
    if (mpContinued)
      mfEndContinuation();
    trailing = std::move(mPending);
  }

private:
  void mfSectionLine(std::string_view line)
  {
    size_t close = line.find(']');
    if (close == std::string_view::npos)
      return;
    SIniSection section;
    section.mName = TrimBlanks(line.substr(1, close - 1));
    section.mComments = std::move(mPending);
    mPending.clear();
    mSections.push_back(std::move(section));
  }

  void mfKeyLine(std::string_view line)
  {
    size_t equals = line.find('=');
    std::string_view name = line.substr(0, equals);
    while (!name.empty() && IsBlank(name.back()))
      name.remove_suffix(1);
    SIniKey key{std::string(name), std::string(TrimBlanks(line.substr(equals + 1))), std::move(mPending)};
    mPending.clear();
    std::vector<SIniKey>& keys = mSections.back().mKeys;
    keys.push_back(std::move(key));
    if (keys.back().mValue.empty())
    {
      mpContinued = &keys.back();
      mContinuedName = keys.back().mName;
    }
  }

  void mfEndContinuation()
  {
    mpContinued->mValue += Base64Decode(mEncoded);
    mEncoded.clear();
    mpContinued = nullptr;
    mbJustContinued = true;
  }

  std::vector<SIniSection>& mSections;
  TIniComments mPending;
  SIniKey* mpContinued = nullptr;  // the key whose value the next lines may carry
  std::string mContinuedName;
  std::string mEncoded;
  bool mbJustContinued = false;
};
}  // namespace

void CSetupIni::mfParse(std::string_view text)
{
  mSections.clear();
  mTrailing.clear();
  // An editor that saves UTF-8 may put a mark before the first line; read
  // past it (it would hide that line) and write it back as it came.
  mbByteOrderMark = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (mbByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  CIniReader reader(mSections);
  while (!text.empty())
  {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    reader.mfLine(CleanLine(line));
  }
  reader.mfEnd(mTrailing);
}

std::string CSetupIni::mfText() const
{
  std::string out(mbByteOrderMark ? kByteOrderMark : std::string_view());
  for (const SIniSection& section : mSections)
  {
    WriteComments(out, section.mComments);
    out.append("[").append(section.mName).append("]").append(kNewLine);
    for (const SIniKey& key : section.mKeys)
      WriteKey(out, key);
  }
  WriteComments(out, mTrailing);
  return out;
}
