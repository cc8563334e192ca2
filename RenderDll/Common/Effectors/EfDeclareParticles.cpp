// The ParticleSpray block of a ClientEffect: the spray's parameters, its
// particle kind, its collision with the kind of its sparks, and move stages.
// Each block is read against a table of fields: the keyword, how its value
// is read, and where it goes.
#include <array>
#include <cstddef>

#include "RenderDll/Common/Effectors/EfDeclareInternal.h"
#include "RenderDll/Common/Effectors/EfLayerRead.h"
#include "RenderDll/Common/Renderer/Render3D.h"
#include "RenderDll/Common/rendelements/CREParticleSpray.h"

namespace
{
// Reads a particle spray block into a new CREParticleSpray by walking tables that pair each
// keyword with a value kind and a field offset. ReadBlock finds the table row for a statement and
// ReadStatement stores the value at that offset from the base address in SPartRead. Particle kinds
// and collision settings are nested blocks, which go back through ReadBlock with another table.
// The pools are allocated once the whole block has been read.
enum EPartValue
{
  ePV_Float,
  ePV_Int,
  ePV_Vec3,
  ePV_Color,
  ePV_Primitive,  // no value: the field takes mnConst
  ePV_Size,       // start and end size, spreads 0
  ePV_Move,
  ePV_Info,       // a particle kind block
  ePV_Collide,
  ePV_Merge,      // no value: positions are not relative
  ePV_PlaneVec,   // three values, or the default with a message
};

// One row of a table. The offset counts from the start of the record that SPartRead::mpBase points
// to, so a table may only be used with a base of the record type it was built for.
struct SPartField
{
  const char* mName;
  int meValue;  // EPartValue
  size_t mnOffset;
  // Read only for ePV_Primitive, where it is the value stored in the field; other rows leave it 0.
  int mnConst;
};

#define INFO(name, value, field) {name, value, offsetof(SParticleInfo, field), 0}
#define PRIM(name, primitive) {name, ePV_Primitive, offsetof(SParticleInfo, mePrimitive), primitive}
constexpr SPartField kInfoFields[] = {
    INFO("Yaw", ePV_Float, mfYaw),
    INFO("VarYaw", ePV_Float, mfVarYaw),
    INFO("Pitch", ePV_Float, mfPitch),
    INFO("VarPitch", ePV_Float, mfVarPitch),
    INFO("Speed", ePV_Float, mfSpeed),
    INFO("VarSpeed", ePV_Float, mfVarSpeed),
    INFO("Life", ePV_Int, mnLife),
    INFO("VarLife", ePV_Int, mnVarLife),
    INFO("StartColor", ePV_Color, mStartColor),
    INFO("VarStartColor", ePV_Color, mVarStartColor),
    INFO("EndColor", ePV_Color, mEndColor),
    INFO("VarEndColor", ePV_Color, mVarEndColor),
    INFO("Force", ePV_Vec3, mForce),
    PRIM("Points", ePP_Points),
    PRIM("Lines", ePP_Lines),
    PRIM("PolySegs", ePP_PolySegs),
    PRIM("Polygons", ePP_Polygons),
    PRIM("Beam", ePP_Beam),
    INFO("Size", ePV_Size, mfStartSize),
    INFO("StartSize", ePV_Float, mfStartSize),
    INFO("VarStartSize", ePV_Float, mfVarStartSize),
    INFO("EndSize", ePV_Float, mfEndSize),
    INFO("VarEndSize", ePV_Float, mfVarEndSize),
    INFO("SegmOffs", ePV_Float, mfSegmOffs),
    INFO("SegmsMax", ePV_Int, mnSegmsMax),
    INFO("StackSize", ePV_Int, mnStackSize),
    INFO("Squeeze", ePV_Float, mfSqueeze),
    INFO("Dir", ePV_Vec3, mDir),
    INFO("VarDir", ePV_Vec3, mVarDir),
    INFO("Move", ePV_Move, mnMoveStages),
};
#undef INFO
#undef PRIM

#define SPRAY(name, value, field) {name, value, offsetof(SParticleSprayParams, field), 0}
constexpr SPartField kSprayFields[] = {
    SPRAY("Particle", ePV_Info, mParticle),
    SPRAY("TotalParticles", ePV_Int, mnTotalParticles),
    SPRAY("Emits", ePV_Int, mnEmits),
    SPRAY("VarEmits", ePV_Int, mnVarEmits),
    SPRAY("StartPos", ePV_Vec3, mStartPos),
    SPRAY("VarStartPos", ePV_Vec3, mVarStartPos),
    SPRAY("Collide", ePV_Collide, meCollide),
    SPRAY("Life", ePV_Float, mfLife),
    {"AllowMerge", ePV_Merge, 0, 0},
};

// These fields sit in SParticleSprayParams itself, not in a record of their own, so ReadCollide
// passes its base on unchanged.
constexpr SPartField kCollideFields[] = {
    SPRAY("PlaneAxis", ePV_PlaneVec, mPlaneAxis),
    SPRAY("PlaneOffs", ePV_PlaneVec, mPlaneOffs),
    SPRAY("Sparks", ePV_Info, mSparks),
    SPRAY("NumSparks", ePV_Int, mnNumSparks),
};
#undef SPRAY

// Derives the keyword list from the field table, so the two cannot drift apart. Keywords are
// numbered from 1 because 0 ends the list: "Pitch" is row 2 of kInfoFields and gets number 3, and
// ReadBlock subtracts the one again.
template <size_t N>
constexpr std::array<SScrKeyword, N + 1> KeywordsOf(const SPartField (&fields)[N])
{
  std::array<SScrKeyword, N + 1> list{};
  for (size_t i = 0; i < N; i++)
    list[i] = {int(i) + 1, fields[i].mName};
  list[N] = {0, nullptr};
  return list;
}

constexpr auto kInfoKeywords = KeywordsOf(kInfoFields);
constexpr auto kSprayKeywords = KeywordsOf(kSprayFields);
constexpr auto kCollideKeywords = KeywordsOf(kCollideFields);

enum EMoveKw { eMK_Type = 1, eMK_WaveForm };
const SScrKeyword kMoveKeywords[] = {{eMK_Type, "Type"}, {eMK_WaveForm, "WaveForm"}, {0, nullptr}};
const SEfNamed kMoveTypes[] = {{"Wave", ePM_Wave}, {"Whirl", ePM_Whirl}, {"Squeeze", ePM_Squeeze}, {nullptr, 0}};
const SEfNamed kCollideTypes[] = {{"True", ePC_Trace}, {"Plane", ePC_Plane}, {nullptr, 0}};

// What every statement of one block is read into.
struct SPartRead
{
  CEffector* mpEf;
  CREParticleSpray* mpSpray;
  char* mpBase;  // the record the block's fields are in
};

// Nothing checks T against the real type of the field. The value kind in the table row has to
// match the member it names, or the write lands with the wrong type or size.
template <typename T>
T& Field(const SPartRead& read, const SPartField& field)
{
  return *reinterpret_cast<T*>(read.mpBase + field.mnOffset);
}

// Declared ahead because blocks nest: ReadCollide and ReadWithoutValue call it, and it reaches
// them through ReadStatement.
void ReadBlock(const SPartRead& read, const SPartField* fields, const SScrKeyword* keywords, char* block);

// Colours and their spreads are four values; a single value is taken for
// all four. Red and blue are exchanged for back-ends that want it.
void ReadColor(const char* text, float* color)
{
  // The single value is spread before the exchange below, so "0.5" gives 0.5 in all four channels
  // in either colour order.
  if (ScrGetVec4(text, color) == 1)
    color[1] = color[2] = color[3] = color[0];
  if (gColorsBGR)
  {
    const float red = color[0];
    color[0] = color[2];
    color[2] = red;
  }
}

void ReadPlaneVec(const SPartRead& read, const SPartField& field, const char* arg)
{
  SVec3& v = Field<SVec3>(read, field);
  // Both plane vectors share this reader and are told apart by offset: the axis must also have a
  // length, while the offset may be zero.
  const bool axis = field.mnOffset == offsetof(SParticleSprayParams, mPlaneAxis);
  // Parsing works on a copy, so a partly read or zero vector never reaches the field.
  SVec3 value = v;
  if (arg && ScrGetVec3(arg, &value.x) == 3 && (!axis || MathNormalize(value)))
  {
    v = value;
    return;
  }
  HostLog(eLogWarning, "missing parameters for %s in Particle Client Effector '%s' (Use default)\n", field.mName,
          read.mpEf->mName);
  // The default replaces the field even if an earlier statement had set it: (0, 0, -1) for the
  // axis and zero for the offset.
  v = axis ? SVec3{0.0f, 0.0f, -1.0f} : SVec3{};
}

// A move stage: a type and a usable wave; otherwise it is not kept.
void ReadMove(const SPartRead& read, SParticleInfo& info, char* block)
{
  // Tested before the block is parsed, so a stage beyond the limit is dropped whole and mMoves is
  // not overrun.
  if (info.mnMoveStages >= MAX_PART_MOVE_STAGES)
  {
    HostLog(eLogWarning, "MAX_PART_MOVE_STAGES hit in Effector '%s'\n", read.mpEf->mName);
    return;
  }
  SPartMoveStage stage{};
  char *name, *data, *type = nullptr, *wave = nullptr;
  int keyword;
  // Type and WaveForm may come in either order, and the last of each wins. They are only collected
  // here and are interpreted once the block is finished.
  while (block && (keyword = ScrNextStatement(&block, kMoveKeywords, &name, &data)) > 0)
    (keyword == eMK_Type ? type : wave) = EfArg(name, data);
  if (!type)
  {
    HostLog(eLogWarning, "missing parameters for Move Type in Particle Client Effector '%s' (Skipping)\n",
            read.mpEf->mName);
    return;
  }
  stage.meType = EfLookup(kMoveTypes, type, -1);
  if (stage.meType < 0)
    HostLog(eLogWarning, "Unknown move type '%s' in Effector '%s' (skipping)\n", type, read.mpEf->mName);
  else if (EfCompileWave(read.mpEf, &stage.mWave, wave))
    info.mMoves[info.mnMoveStages++] = stage;
}

void ReadCollide(const SPartRead& read, const char* type, char* block)
{
  // An unknown type leaves meCollide as it was and skips the block, so its plane and spark
  // settings are not read either.
  const int collide = EfLookup(kCollideTypes, type, ePC_None);
  if (collide == ePC_None)
  {
    HostLog(eLogWarning, "Can't determine collide type '%s' in Effector '%s' (skipping)\n", type, read.mpEf->mName);
    return;
  }
  read.mpSpray->mParams.meCollide = collide;
  ReadBlock(read, kCollideFields, kCollideKeywords.data(), block);
}

// Size overwrites both spreads, so a VarStartSize or VarEndSize counts only if it comes after Size
// in the block.
void ReadSize(SParticleInfo& info, const char* arg)
{
  info.mfStartSize = info.mfEndSize = ScrGetFloat(arg);
  info.mfVarStartSize = info.mfVarEndSize = 0.0f;
}

// Statements that take no value, or read their own block.
bool ReadWithoutValue(const SPartRead& read, const SPartField& field, char* name, char* data)
{
  // The result tells ReadStatement whether the statement is finished; false sends it on to the
  // kinds that need an argument.
  switch (field.meValue)
  {
    case ePV_Primitive: Field<int>(read, field) = field.mnConst; return true;
    case ePV_Merge: read.mpSpray->mnFlags &= ~kPartRelative; return true;
    // Handled here rather than with the other vectors so that a missing argument yields the
    // default instead of a skipped statement.
    case ePV_PlaneVec: ReadPlaneVec(read, field, EfArg(name, data)); return true;
    // Move appears only in kInfoFields, so the base is known to be an SParticleInfo.
    case ePV_Move: ReadMove(read, *reinterpret_cast<SParticleInfo*>(read.mpBase), data); return true;
    case ePV_Info:
    {
      // The base moves to the nested record, because offsets in kInfoFields count from an
      // SParticleInfo. This lets Particle and Sparks fill different members through one table.
      const SPartRead kind = {read.mpEf, read.mpSpray, &Field<char>(read, field)};
      ReadBlock(kind, kInfoFields, kInfoKeywords.data(), data);
      return true;
    }
    default: return false;
  }
}

void MissingValue(const SPartRead& read, const SPartField& field)
{
  if (field.meValue == ePV_Collide)
    HostLog(eLogWarning, "Missing Collide arg in Particle Effector '%s'\n", read.mpEf->mName);
  else
    HostLog(eLogWarning, "missing parameters for %s in Particle Client Effector '%s' (skipping)\n", field.mName,
            read.mpEf->mName);
}

void ReadStatement(const SPartRead& read, const SPartField& field, char* name, char* data)
{
  if (ReadWithoutValue(read, field, name, data))
    return;
  char* arg = EfArg(name, data);
  if (!arg)
  {
    MissingValue(read, field);
    return;
  }
  switch (field.meValue)
  {
    case ePV_Float: Field<float>(read, field) = ScrGetFloat(arg); break;
    case ePV_Int: Field<int>(read, field) = ScrGetInt(arg); break;
    case ePV_Vec3: ScrGetVec3(arg, &Field<SVec3>(read, field).x); break;
    case ePV_Color: ReadColor(arg, &Field<float>(read, field)); break;
    case ePV_Size: ReadSize(*reinterpret_cast<SParticleInfo*>(read.mpBase), arg); break;
    // The data is read as a block only if the statement has a name text; otherwise ReadCollide
    // gets null, sets the type and reads no further settings.
    case ePV_Collide: ReadCollide(read, arg, EfHasText(name) ? data : nullptr); break;
  }
}

void ReadBlock(const SPartRead& read, const SPartField* fields, const SScrKeyword* keywords, char* block)
{
  char *name, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, keywords, &name, &data)) > 0)
    ReadStatement(read, fields[keyword - 1], name, data);
}
}  // namespace

void EfClEfCompileParticleSpray(CEffector* ef, char* block)
{
  CREParticleSpray* spray = new CREParticleSpray;
  spray->mpEffector = ef;
  // The previous client effect is released before the pointer is replaced, so compiling the block
  // again does not leave the old one behind.
  EfFreeClientEffect(ef);
  ef->mpClientEffect = spray;
  ReadBlock({ef, spray, reinterpret_cast<char*>(&spray->mParams)}, kSprayFields, kSprayKeywords.data(), block);
  // Comes after ReadBlock, when the spray's parameters are final.
  spray->mfAllocPools();
}
