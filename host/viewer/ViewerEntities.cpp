/*
 * Turns entity text into lists of key and value pairs. ViewerParseEntities calls ReadEntity until
 * it fails, and the helpers share one cursor that each moves forward. An entity joins the result
 * only once its closing brace is read.
 */
#include "host/viewer/ViewerEntities.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
void SkipSpace(const char*& p)
{
  while (*p && isspace((unsigned char)*p))
    p++;
}

// A quoted string at p; false when p holds none or it does not close.
bool ReadQuoted(const char*& p, std::string& out)
{
  SkipSpace(p);
  if (*p != '"')
    return false;
  // There are no escapes: the next quote ends the string, and "" is a valid empty one.
  const char* end = strchr(p + 1, '"');
  if (!end)
    return false;
  out.assign(p + 1, end);
  p = end + 1;
  return true;
}

bool ReadEntity(const char*& p, SViewerEntity& entity)
{
  SkipSpace(p);
  if (*p != '{')
    return false;
  p++;
  for (;;)
  {
    SkipSpace(p);
    if (*p == '}')
    {
      p++;
      return true;
    }
    std::string key, value;
    if (!ReadQuoted(p, key) || !ReadQuoted(p, value))
      return false;
    entity.mKeys.emplace_back(std::move(key), std::move(value));
  }
}
}  // namespace

// With duplicate keys the first wins. The static empty string keeps the returned reference valid
// when none matches.
const std::string& SViewerEntity::mfValue(const char* key) const
{
  static const std::string kNone;
  for (const auto& [name, value] : mKeys)
    if (name == key)
      return value;
  return kNone;
}

// Numbers are written as they are read: "1 2" sets two elements and still returns false, while an
// absent key leaves out untouched.
bool SViewerEntity::mfVector(const char* key, float out[3]) const
{
  return sscanf(mfValue(key).c_str(), "%f %f %f", &out[0], &out[1], &out[2]) == 3;
}

std::vector<SViewerEntity> ViewerParseEntities(const char* text)
{
  std::vector<SViewerEntity> entities;
  const char* p = text ? text : "";
  for (;;)
  {
    SViewerEntity entity;
    if (!ReadEntity(p, entity))
      return entities;
    entities.push_back(std::move(entity));
  }
}
