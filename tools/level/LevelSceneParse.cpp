// The scene text: one statement per line, words split by blanks, "#" starts
// a comment outside quotes. Every number is a decimal float.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tools/level/LevelScene.h"

namespace level
{
namespace
{
// Turns scene text into an SScene, one line at a time. ParseScene clears the scene and hands the
// text to a CParser, whose mfRun strips each line's comment, splits it into words and passes it to
// mfStatement, which picks the handling by the first word. Statements add to the scene as they are
// read, so order matters: a doorway finds its rooms only among those already given. A patch spans
// several lines and stays open in mpOpenPatch until its grid is full. The first failure leaves its
// message in the error text, and false passes back up to end the run.
constexpr int kMaxPatchSide = 129;

struct SLine
{
  int mnNumber = 0;
  std::vector<std::string> mWords;
  std::string mRest;  // the text after the first word
};

// Holds references to the caller's scene and error text, so both must outlive the parser. After a
// failure the scene keeps whatever the earlier lines added.
class CParser
{
public:
  CParser(SScene& scene, std::string& error) : mScene(scene), mError(error) {}
  bool mfRun(const std::string& text);

private:
  SScene& mScene;
  std::string& mError;
  SPatch* mpOpenPatch = nullptr;  // a patch still taking control points
  int mnLine = 0;

  // Returns false so that a caller can report and give up in one statement. A second call replaces
  // the message, which is how a usage text takes the place of mfNumber's complaint.
  bool mfFail(const std::string& what)
  {
    mError = "line " + std::to_string(mnLine) + ": " + what;
    return false;
  }
  bool mfNumber(const std::string& word, double& out);
  bool mfNumbers(const SLine& line, size_t first, size_t count, double* out);
  bool mfBox(const SLine& line, size_t first, SBox& box, bool flat);
  int mfRoom(const std::string& name) const;
  bool mfStatement(const SLine& line);
  bool mfRoomStatement(const SLine& line);
  bool mfSideEffectors(const SLine& line, size_t first, const char* what, std::string* effectors,
                       int* skySides = nullptr);
  bool mfDoorway(const SLine& line);
  bool mfPatch(const SLine& line);
  bool mfControlPoint(const SLine& line);
  bool mfCheckDoorway(const SDoorway& door);
};

// Each quote flips the state, so in `entity { "skin" "red#2" } # note` the first # stays and the
// second starts the comment.
std::string StripComment(const std::string& text)
{
  bool quoted = false;
  for (size_t i = 0; i < text.size(); i++)
  {
    if (text[i] == '"')
      quoted = !quoted;
    else if (text[i] == '#' && !quoted)
      return text.substr(0, i);
  }
  return text;
}

SLine Split(const std::string& text, int number)
{
  SLine line;
  line.mnNumber = number;
  std::istringstream words(text);
  std::string word;
  while (words >> word)
    line.mWords.push_back(word);
  if (!line.mWords.empty())
  {
    // Only blanks can come before the first word, so the first match is the word itself.
    const size_t start = text.find(line.mWords[0]) + line.mWords[0].size();
    const size_t first = text.find_first_not_of(" \t", start);
    const size_t last = text.find_last_not_of(" \t\r");
    // With a carriage return at the line's end, "title\r" gives first = 5 (the \r) and last = 4
    // (the e), so the test fails and mRest stays empty.
    if (first != std::string::npos && last >= first)
      line.mRest = text.substr(first, last - first + 1);
  }
  return line;
}
}  // namespace

bool CParser::mfNumber(const std::string& word, double& out)
{
  char* end = nullptr;
  out = strtod(word.c_str(), &end);
  // strtod stops at the first character it can't use, so "12x" leaves `end` on the x. An empty
  // word would leave it on the terminator and pass, hence its own test. The finite test refuses
  // "inf", "nan" and values too large for a double.
  if (word.empty() || *end || !std::isfinite(out))
    return mfFail("'" + word + "' is not a number");
  return true;
}

bool CParser::mfNumbers(const SLine& line, size_t first, size_t count, double* out)
{
  // Words beyond the count are not looked at; statements of a fixed length compare the word count
  // themselves.
  if (line.mWords.size() < first + count)
    return mfFail("'" + line.mWords[0] + "' needs " + std::to_string(count) + " numbers");
  for (size_t i = 0; i < count; i++)
    if (!mfNumber(line.mWords[first + i], out[i]))
      return false;
  return true;
}

// Two corners, in either order; `flat` allows (and needs) one thin axis.
bool CParser::mfBox(const SLine& line, size_t first, SBox& box, bool flat)
{
  double v[6];
  if (!mfNumbers(line, first, 6, v))
    return false;
  // Counts the axes without thickness: a doorway from 256 0 0 to 256 64 96 has one, on x. Sorting
  // the corners first lets the rest of the code rely on mins <= maxs.
  int thin = 0;
  for (int k = 0; k < 3; k++)
  {
    box.mMins[k] = std::min(v[k], v[k + 3]);
    box.mMaxs[k] = std::max(v[k], v[k + 3]);
    thin += box.mMins[k] == box.mMaxs[k];
  }
  if (flat ? thin != 1 : thin != 0)
    return mfFail(flat ? "a doorway is a rectangle: exactly one axis must be flat" : "a box needs a size on every axis");
  return true;
}

// The index returned is the room's place in mRooms, which doorways store and the tree uses as the
// cluster number, so rooms must keep the order they were read in.
int CParser::mfRoom(const std::string& name) const
{
  for (size_t i = 0; i < mScene.mRooms.size(); i++)
    if (mScene.mRooms[i].mName == name)
      return int(i);
  return -1;
}

// key=effector words from `first` on: "walls" sets the four walls, a side's
// name that side; where `skySides` is given, "sky=SIDE" marks that side as
// showing the sky (its surfaces carry the sky flag).
bool CParser::mfSideEffectors(const SLine& line, size_t first, const char* what, std::string* effectors,
                              int* skySides)
{
  // Indexed by ESide, so the names must stay in the enum's order.
  static const char* const kKeys[eSide_Count] = {"west", "east", "south", "north", "floor", "ceiling"};
  for (size_t i = first; i < line.mWords.size(); i++)
  {
    const std::string& word = line.mWords[i];
    const size_t equals = word.find('=');
    if (equals == std::string::npos || equals + 1 == word.size())
      return mfFail("'" + word + "' is not key=effector");
    const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
    bool known = false;
    // Without `skySides`, as for a sub-model, "sky" falls through and is refused as an unknown
    // key. With it, sky=ceiling sets bit 5, adding 32 to the mask, and repeated sky words add up.
    if (key == "sky" && skySides)
    {
      int side = 0;
      while (side < eSide_Count && value != kKeys[side])
        side++;
      if (side == eSide_Count)
        return mfFail("sky=" + value + ": not a side (west, east, south, north, floor, ceiling)");
      *skySides |= 1 << side;
      continue;
    }
    if (key == "walls")
    {
      // Words apply from left to right and the last one wins: "walls=a west=b" gives west b, while
      // "west=b walls=a" gives it a.
      for (int s = eSide_West; s <= eSide_North; s++)
        effectors[s] = value;
      known = true;
    }
    for (int s = 0; s < eSide_Count; s++)
      if (key == kKeys[s])
      {
        effectors[s] = value;
        known = true;
      }
    if (!known)
      return mfFail(std::string("unknown ") + what + " key '" + key + "'");
  }
  return true;
}

bool CParser::mfRoomStatement(const SLine& line)
{
  if (line.mWords.size() < 8)
    return mfFail("usage: room NAME x0 y0 z0 x1 y1 z1 [walls=E] [floor=E] [ceiling=E] [west|east|south|north=E] "
                  "[sky=SIDE]");
  SRoom room;
  room.mName = line.mWords[1];
  room.mnLine = mnLine;
  if (mfRoom(room.mName) >= 0)
    return mfFail("room '" + room.mName + "' given twice");
  if (!mfBox(line, 2, room.mBox, false))
    return false;
  // Set before the key words are read, so a side that no word names keeps this effector.
  for (std::string& e : room.mEffectors)
    e = "textures/wall";
  if (!mfSideEffectors(line, 8, "room", room.mEffectors, &room.mnSkySides))
    return false;
  // The overlap test is strict, so rooms may share a wall, as a doorway requires. The tree builder
  // depends on this check: rooms that overlapped could leave it without a plane to split at.
  for (const SRoom& other : mScene.mRooms)
    if (BoxesOverlap(other.mBox, room.mBox))
      return mfFail("room '" + room.mName + "' overlaps room '" + other.mName + "'");
  mScene.mRooms.push_back(room);
  return true;
}

// The rectangle lies on a wall of both rooms, one on each side, and inside
// both walls.
bool CParser::mfCheckDoorway(const SDoorway& door)
{
  const SBox& a = mScene.mRooms[size_t(door.mnRooms[0])].mBox;
  const SBox& b = mScene.mRooms[size_t(door.mnRooms[1])].mBox;
  const int k = door.mnAxis;
  // Either room may be the lower one on the axis. The comparison is exact, so the wall must have
  // the same coordinate in both rooms and the doorway: with x at 0..256 and 256..512, only a plane
  // at 256 passes.
  const bool shared = (a.mMaxs[k] == door.mfPlane && b.mMins[k] == door.mfPlane) ||
                      (b.mMaxs[k] == door.mfPlane && a.mMins[k] == door.mfPlane);
  if (!shared)
    return mfFail("the doorway's plane is not a wall the two rooms share");
  for (int j = 0; j < 3; j++)
    if (j != k)
      for (const SBox* room : {&a, &b})
        if (door.mRect.mMins[j] < room->mMins[j] || door.mRect.mMaxs[j] > room->mMaxs[j])
          return mfFail("the doorway reaches past a wall of its rooms");
  return true;
}

bool CParser::mfDoorway(const SLine& line)
{
  if (line.mWords.size() != 9)
    return mfFail("usage: doorway ROOM ROOM x0 y0 z0 x1 y1 z1");
  SDoorway door;
  door.mnLine = mnLine;
  for (int i = 0; i < 2; i++)
    if ((door.mnRooms[i] = mfRoom(line.mWords[size_t(1 + i)])) < 0)
      return mfFail("no room '" + line.mWords[size_t(1 + i)] + "' before this line");
  if (door.mnRooms[0] == door.mnRooms[1])
    return mfFail("a doorway joins two different rooms");
  if (!mfBox(line, 3, door.mRect, true))
    return false;
  // mfBox has made sure that exactly one axis is flat, so this loop finds one and only one.
  for (int k = 0; k < 3; k++)
    if (door.mRect.mMins[k] == door.mRect.mMaxs[k])
      door.mnAxis = k;
  door.mfPlane = door.mRect.mMins[door.mnAxis];
  if (!mfCheckDoorway(door))
    return false;
  mScene.mDoorways.push_back(door);
  return true;
}

bool CParser::mfPatch(const SLine& line)
{
  double size[2];
  if (line.mWords.size() != 4 || !mfNumbers(line, 2, 2, size))
    return mfFail("usage: patch EFFECTOR WIDTH HEIGHT, then WIDTH x HEIGHT lines 'cp x y z s t'");
  const int w = int(size[0]), h = int(size[1]);
  // Comparing the truncated value with the number read refuses fractions: 3.5 becomes 3 and
  // differs.
  if (w != size[0] || h != size[1] || w < 3 || h < 3 || w % 2 == 0 || h % 2 == 0 || w > kMaxPatchSide ||
      h > kMaxPatchSide)
    return mfFail("patch sides must be odd, from 3 to 129");
  SPatch patch;
  patch.mEffector = line.mWords[1];
  patch.mnWidth = w;
  patch.mnHeight = h;
  patch.mnLine = mnLine;
  mScene.mPatches.push_back(patch);
  // The pointer into mPatches stays valid because mfStatement accepts nothing but "cp" until the
  // grid is full, so no other patch can be added and move the storage.
  mpOpenPatch = &mScene.mPatches.back();
  return true;
}

bool CParser::mfControlPoint(const SLine& line)
{
  if (!mpOpenPatch)
    return mfFail("'cp' outside a patch");
  double v[5];
  if (line.mWords.size() != 6 || !mfNumbers(line, 1, 5, v))
    return mfFail("usage: cp x y z s t");
  mpOpenPatch->mPoints.push_back({v[0], v[1], v[2]});
  mpOpenPatch->mST.push_back({v[3], v[4]});
  // Closes the patch at its last point: a 3 x 5 patch takes 15 "cp" lines, and a sixteenth is
  // refused as outside a patch.
  if (mpOpenPatch->mPoints.size() == size_t(mpOpenPatch->mnWidth) * size_t(mpOpenPatch->mnHeight))
    mpOpenPatch = nullptr;
  return true;
}

bool CParser::mfStatement(const SLine& line)
{
  const std::string& word = line.mWords[0];
  if (mpOpenPatch && word != "cp")
    return mfFail("the patch above still needs control points");
  if (word == "title")
  {
    // The title is later written between quotes as the world entity's message, where a quote of
    // its own would end the value early.
    if (line.mRest.empty() || line.mRest.find('"') != std::string::npos)
      return mfFail("usage: title TEXT (no quotes)");
    mScene.mTitle = line.mRest;
    return true;
  }
  if (word == "ambient")
    return mfNumbers(line, 1, 3, mScene.mAmbient.data());
  if (word == "luxel")
  {
    if (!mfNumbers(line, 1, 1, &mScene.mfLuxel))
      return false;
    return mScene.mfLuxel >= 1 && mScene.mfLuxel <= 1024 ? true : mfFail("luxel size must be 1 to 1024 units");
  }
  if (word == "room")
    return mfRoomStatement(line);
  if (word == "doorway")
    return mfDoorway(line);
  if (word == "light")
  {
    // The last value is the intensity, which stays 1 when the line gives only seven numbers.
    double v[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    const size_t count = line.mWords.size() - 1;
    if ((count != 7 && count != 8) || !mfNumbers(line, 1, count, v))
      return mfFail("usage: light x y z r g b radius [intensity]");
    if (v[6] <= 0)
      return mfFail("a light needs a radius above 0");
    mScene.mLights.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], v[7]});
    return true;
  }
  if (word == "fog")
  {
    SFogVolume fog;
    if (line.mWords.size() != 8)
      return mfFail("usage: fog EFFECTOR x0 y0 z0 x1 y1 z1");
    fog.mEffector = line.mWords[1];
    if (!mfBox(line, 2, fog.mBox, false))
      return false;
    mScene.mFogs.push_back(fog);
    return true;
  }
  if (word == "patch")
    return mfPatch(line);
  if (word == "cp")
    return mfControlPoint(line);
  if (word == "model")
  {
    SSubModel model;
    if (line.mWords.size() < 9)
      return mfFail("usage: model CLASSNAME EFFECTOR x0 y0 z0 x1 y1 z1 [walls=E] [SIDE=E]");
    model.mClassName = line.mWords[1];
    // The effector covers all six sides first; the key words after the box then replace single
    // sides or the walls.
    for (std::string& e : model.mEffectors)
      e = line.mWords[2];
    if (!mfBox(line, 3, model.mBox, false) || !mfSideEffectors(line, 9, "model", model.mEffectors))
      return false;
    mScene.mModels.push_back(model);
    return true;
  }
  if (word == "entity")
  {
    // The size test comes first because front() and back() need a text that isn't empty. The
    // braces must open and close on the same line, since a statement never continues on the next.
    if (line.mRest.size() < 2 || line.mRest.front() != '{' || line.mRest.back() != '}')
      return mfFail("usage: entity { \"key\" \"value\" ... }");
    mScene.mEntities.push_back(line.mRest);
    return true;
  }
  if (word == "path")
  {
    double v[6];
    if (line.mWords.size() != 7 || !mfNumbers(line, 1, 6, v))
      return mfFail("usage: path x y z pitch yaw roll");
    mScene.mPath.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
    return true;
  }
  return mfFail("unknown statement '" + word + "'");
}

bool CParser::mfRun(const std::string& text)
{
  std::istringstream lines(text);
  std::string raw;
  while (std::getline(lines, raw))
  {
    mnLine++;
    // Blank and comment-only lines give no words and are skipped, which lets mfStatement read the
    // first word unchecked. They still count, so messages carry the line number of the text.
    const SLine line = Split(StripComment(raw), mnLine);
    if (!line.mWords.empty() && !mfStatement(line))
      return false;
  }
  // These checks need the whole text, so their messages name the last line read.
  if (mpOpenPatch)
    return mfFail("the last patch has too few control points");
  if (mScene.mRooms.empty())
    return mfFail("a level needs at least one room");
  return true;
}

bool ParseScene(const std::string& text, SScene& scene, std::string& error)
{
  // Starting from a fresh scene drops anything the caller's held and restores the defaults for
  // statements the text leaves out.
  scene = SScene();
  CParser parser(scene, error);
  return parser.mfRun(text);
}
}  // namespace level
