/*
 * Moves whole members between a pack on disk and a map keyed by member name. Both functions keep
 * the CResFile in an inner block and note its slot there, so that the slot can be released once
 * the pack object is gone. A failure travels in `error`, and its being empty is the result
 * returned.
 */
#include "tools/common/PackMembers.h"

#include <cstdio>

#include "RenderDll/Common/Resources/ResFile.h"

bool ReadPackMembers(const std::string& path, SPackMembers& members, std::string& error)
{
  members.clear();
  error.clear();
  int slot;
  {
    CResFile pack(path.c_str());
    slot = pack.mfGetSlot();
    if (!pack.Open(RA_READ))
      error = pack.mfGetError() ? pack.mfGetError() : "can't open '" + path + "'";
    for (int n = 0; error.empty() && n < pack.mfNumFiles(); n++)
    {
      // The member is read before its buffer is asked for. An empty member counts as a failure and
      // ends the loop, with the members read so far left in the map.
      const int length = pack.mfFileRead(n);
      const uint8_t* data = static_cast<const uint8_t*>(pack.mfFileGetBuf(n));
      if (length <= 0 || !data)
        error = pack.mfGetError() ? pack.mfGetError() : "can't read a member of '" + path + "'";
      else
        members[pack.mfGetEntry(n)->mszName].assign(data, data + length);
    }
  }
  CResFile::mfReleaseSlot(slot);
  return error.empty();
}

bool WritePackMembers(const std::string& path, const SPackMembers& members, const std::vector<const char*>& order,
                      std::string& error)
{
  error.clear();
  remove(path.c_str());
  int slot;
  {
    CResFile pack(path.c_str());
    slot = pack.mfGetSlot();
    bool written = pack.Open(RA_CREATE) == 1;
    for (const char* name : order)
    {
      const auto found = members.find(name);
      // After a failed add the remaining names are passed over. A name that is absent or has no
      // bytes is skipped without an error.
      if (!written || found == members.end() || found->second.empty())
        continue;
      SResDirEntry entry = {};
      snprintf(entry.mszName, sizeof entry.mszName, "%s", name);
      entry.mnSize = int(found->second.size());
      entry.mnType = kResTypeStored;
      // The entry points into the caller's map, which outlives the pack.
      entry.mpData = const_cast<uint8_t*>(found->second.data());
      written = pack.mfFileAdd(&entry) > 0;
    }
    if (!written || pack.mfFlush() != 1)
      error = pack.mfGetError() ? pack.mfGetError() : "can't write '" + path + "'";
  }
  CResFile::mfReleaseSlot(slot);
  return error.empty();
}
