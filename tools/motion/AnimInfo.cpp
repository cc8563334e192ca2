// "anim info": a compiled animation listed and checked by a reader of its own
// (never the renderer's loader), so the writer and the loader cannot share a
// misreading.
#include "tools/motion/AnimTool.h"
#include "tools/motion/PackRecord.h"

namespace motiontool
{
namespace
{
struct SMemberSize
{
  const char* mszName;
  size_t mnSize;
};

// Bytes of one record in each member that is a table. MAParamData is left out because its values
// differ in size; parameters point into it by byte offset.
const SMemberSize kSizes[] = {{"MAHeader", 20},    {"MAActions", 40}, {"MABones", 6},    {"MAKeyFrames", 32},
                              {"MABoneNames", 32}, {"MAParams", 72},  {"MAAliases", 34}, {"MAAliasGroups", 196}};

// Whole records only, as the division drops a partial one at the end.
size_t Count(const SPackMembers& members, const char* name, size_t size)
{
  return Member(members, name).mfSize() / size;
}

// Whether a fixed-size name field contains its closing zero: 31 characters and a zero pass in a
// 32-byte field, 32 characters don't. The field must lie inside the member, since the bytes are
// read without a bounds test.
bool Ended(const SView& view, size_t at, size_t size)
{
  for (size_t i = at; i < at + size; i++)
    if (!(*view.mpBytes)[i])
      return true;
  return false;
}

class CChecker
{
public:
  CChecker(const SPackMembers& members, std::vector<std::string>& problems) : mMembers(members), mProblems(problems) {}

  // Record sizes are checked first, and any problem there ends the run: the later checks step
  // through the tables by record offset and count on whole records. This needs a problem list that
  // is empty at the start, as CheckAnim provides.
  void mfRun()
  {
    for (const SMemberSize& m : kSizes)
      if (Member(mMembers, m.mszName).mfSize() % m.mnSize)
        mfProblem(std::string(m.mszName) + " is " + std::to_string(Member(mMembers, m.mszName).mfSize()) +
                  " bytes, not a whole number of " + std::to_string(m.mnSize) + "-byte records");
    if (!mProblems.empty())
      return;
    const SView header = Member(mMembers, "MAHeader");
    // An empty member or one of two records passes the size test above, so the exact length is
    // tested here, and before the version is read from byte 16.
    if (header.mfSize() != 20 || header.mfFloat(16) != 1.0f)
      mfProblem("MAHeader is not one record with version 1.0");
    const SView names = Member(mMembers, "MABoneNames");
    for (size_t i = 0; i < Count(mMembers, "MABoneNames", 32); i++)
      if (!Ended(names, 32 * i, 32))
        mfProblem("name " + std::to_string(i) + " has no end");
    mfActions();
    mfAliases();
  }

private:
  const SPackMembers& mMembers;
  std::vector<std::string>& mProblems;

  void mfProblem(const std::string& text) { mProblems.push_back(text); }

  // Negative values are sorted out before the casts would turn them into huge ones. With 10
  // records, first 7 and count 3 fit, while 8 and 3 don't; an empty range may start right at the
  // end.
  bool mfRange(int first, int count, const char* member, size_t size)
  {
    return first >= 0 && count >= 0 && size_t(first) + size_t(count) <= Count(mMembers, member, size);
  }

  bool mfName(int n) { return n >= 0 && size_t(n) < Count(mMembers, "MABoneNames", 32); }

  void mfActions()
  {
    const SView actions = Member(mMembers, "MAActions"), bones = Member(mMembers, "MABones");
    const SView keys = Member(mMembers, "MAKeyFrames"), params = Member(mMembers, "MAParams");
    const size_t data = Member(mMembers, "MAParamData").mfSize();
    for (size_t a = 0; a < Count(mMembers, "MAActions", 40); a++)
    {
      const size_t at = 40 * a;
      const std::string which = "action " + std::to_string(a);
      if (!mfName(actions.mfShort(at)))
        mfProblem(which + ": name " + std::to_string(actions.mfShort(at)) + " is not in the names");
      // Action records hold the first index and then the count, for bones at bytes 2 and 4 and for
      // parameters at 6 and 8.
      if (!mfRange(actions.mfShort(at + 2), actions.mfShort(at + 4), "MABones", 6))
        mfProblem(which + ": its bone records are outside MABones");
      if (!mfRange(actions.mfShort(at + 6), actions.mfShort(at + 8), "MAParams", 72))
        mfProblem(which + ": its parameters are outside MAParams");
    }
    // Here the count comes first, at byte 2, and the first key frame at byte 4, the reverse of the
    // action records, so the arguments are swapped. The table is walked directly, which covers
    // records that no action refers to.
    for (size_t b = 0; b < Count(mMembers, "MABones", 6); b++)
      if (!mfName(bones.mfShort(6 * b)) || !mfRange(bones.mfShort(6 * b + 4), bones.mfShort(6 * b + 2), "MAKeyFrames", 32))
        mfProblem("bone record " + std::to_string(b) + ": its name or key frames are out of range");
    for (size_t k = 0; k < Count(mMembers, "MAKeyFrames", 32); k++)
      if (keys.mfShort(32 * k) < 0)
        mfProblem("key frame record " + std::to_string(k) + " has frame " + std::to_string(keys.mfShort(32 * k)));
    for (size_t p = 0; p < Count(mMembers, "MAParams", 72); p++)
    {
      const size_t at = 72 * p;
      const int type = (*params.mpBytes)[at + 32];
      const int64_t offset = params.mfInt(at + 36);
      // A value of type 2 takes one byte, the others four. With 10 bytes of data, a four-byte
      // value may start at 6 at the latest and a one-byte value at 9.
      const bool fits = offset >= 0 && size_t(offset) + (type == 2 ? 1 : 4) <= data;
      // A parameter has two 32-byte names, at bytes 0 and 40, with the type at 32 and the offset
      // at 36 between them.
      if (!Ended(params, at, 32) || !Ended(params, at + 40, 32) || type > 2 || !fits)
        mfProblem("parameter " + std::to_string(p) + ": a name without an end, type " + std::to_string(type) +
                  " or value offset " + std::to_string(offset) + " outside MAParamData");
    }
  }

  void mfAliases()
  {
    const SView groups = Member(mMembers, "MAAliasGroups"), aliases = Member(mMembers, "MAAliases");
    for (size_t g = 0; g < Count(mMembers, "MAAliasGroups", 196); g++)
    {
      const size_t at = 196 * g;
      // The bone list has 32 shorts from byte 64 on and ends at the first negative one. Reaching
      // 32 means that the end is missing; a list that ends at once is accepted.
      size_t words = 0;
      bool named = true;
      while (words < 32 && groups.mfShort(at + 64 + 2 * words) >= 0)
        named = named && mfName(groups.mfShort(at + 64 + 2 * words)), words++;
      if (!Ended(groups, at, 64) || !Ended(groups, at + 132, 64) || words == 32 || !named)
        mfProblem("alias group " + std::to_string(g) + ": a name without an end or a bone list without its end");
    }
    // An alias is a short, the bone's name index, followed by its own 32-byte name.
    for (size_t a = 0; a < Count(mMembers, "MAAliases", 34); a++)
      if (!mfName(aliases.mfShort(34 * a)) || !Ended(aliases, 34 * a + 2, 32))
        mfProblem("alias " + std::to_string(a) + ": bone name out of range or a name without an end");
  }
};
}  // namespace

std::vector<std::string> CheckAnim(const SPackMembers& members)
{
  std::vector<std::string> problems;
  CChecker(members, problems).mfRun();
  return problems;
}

void PrintAnimInfo(const SPackMembers& members, FILE* out)
{
  const SView actions = Member(members, "MAActions"), bones = Member(members, "MABones");
  const SView names = Member(members, "MABoneNames"), keys = Member(members, "MAKeyFrames");
  const size_t nameCount = Count(members, "MABoneNames", 32);
  // A name index outside the table prints as "?" instead of reading past the names.
  auto name = [&](int n) { return n >= 0 && size_t(n) < nameCount ? names.mfName(32 * size_t(n), 32) : "?"; };
  for (const SMemberSize& m : kSizes)
    fprintf(out, "%-14s %8zu bytes\n", m.mszName, Member(members, m.mszName).mfSize());
  for (size_t a = 0; a < Count(members, "MAActions", 40); a++)
  {
    const size_t at = 40 * a;
    fprintf(out, "action '%s': %d bones\n", name(actions.mfShort(at)).c_str(), actions.mfShort(at + 4));
    for (int b = 0; b < actions.mfShort(at + 4); b++)
    {
      const size_t rec = 6 * size_t(actions.mfShort(at + 2) + b);
      // Stops at the first bone record beyond the member, as the ones after it would lie further
      // out still.
      if (rec + 6 > bones.mfSize())
        break;
      const int count = bones.mfShort(rec + 2), first = bones.mfShort(rec + 4);
      // Byte offset of the last key frame: first 5 and count 3 give record 7, at byte 224. With no
      // key frames the subtraction may go below zero and wrap, so the value is used only after
      // count and first have been tested.
      const size_t last = 32 * size_t(first + count - 1);
      fprintf(out, "  bone '%s': %d key frames", name(bones.mfShort(rec)).c_str(), count);
      if (count > 0 && first >= 0 && last + 32 <= keys.mfSize())
        fprintf(out, ", frames %d..%d", keys.mfShort(32 * size_t(first)), keys.mfShort(last));
      fprintf(out, "\n");
    }
  }
  const SView groups = Member(members, "MAAliasGroups");
  // In an alias group the damage factor is the float at byte 128, right behind the bone list, and
  // the second name starts at 132.
  for (size_t g = 0; g < Count(members, "MAAliasGroups", 196); g++)
    fprintf(out, "alias '%s': %s, damage %g\n", groups.mfName(196 * g, 64).c_str(),
            groups.mfName(196 * g + 132, 64).c_str(), double(groups.mfFloat(196 * g + 128)));
}

int AnimInfoCommand(const std::string& path, FILE* out)
{
  SPackMembers members;
  std::string error;
  if (!ReadPackMembers(path, members, error))
  {
    fprintf(out, "%s\n", error.c_str());
    return 1;
  }
  const std::vector<std::string> problems = CheckAnim(members);
  // The tables are listed only when the check found nothing, so a damaged pack shows its problems
  // alone. A file that can't be read returns 1 as well, like a damaged one.
  if (problems.empty())
    PrintAnimInfo(members, out);
  for (const std::string& problem : problems)
    fprintf(out, "problem: %s\n", problem.c_str());
  // The count is passed in both cases; fprintf ignores an argument that its format doesn't use.
  fprintf(out, problems.empty() ? "sound\n" : "%zu problems\n", problems.size());
  return problems.empty() ? 0 : 1;
}
}  // namespace motiontool
