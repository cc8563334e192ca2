// Light materials: the front and back material of hardware lighting.
#include <cstring>

#include "RenderDll/Common/Effectors/EfDeclareInternal.h"
#include "Shared/Util/Text.h"

// Keeps the renderer's list of named light materials and fills them from effector bodies.
// EfCompileDeclareLightMaterial gets the record from mfAdd, links it to the effector and reads its
// blocks, passing each side to EfCompileSideMaterial. Names are matched without regard to case,
// and declaring a known name changes the existing record, so effectors that already point to it
// see the new values. Records are only appended here, which keeps their numbers equal to their
// places in the list.
TArray<SLightMaterial*> gLightMaterials;

namespace
{
enum ELightMaterialKw { eLM_Front = 1, eLM_Back, eLM_Both, eLM_Side };
const SScrKeyword gLightMaterialKeywords[] = {
    {eLM_Front, "Front"}, {eLM_Back, "Back"}, {eLM_Both, "Both"}, {eLM_Side, "Side"}, {0, nullptr}};

enum ESideKw { eSM_Ambient = 1, eSM_Diffuse, eSM_Specular, eSM_Emission, eSM_Shininess };
const SScrKeyword gSideKeywords[] = {{eSM_Ambient, "Ambient"},   {eSM_Specular, "Specular"},
                                     {eSM_Diffuse, "Diffuse"},   {eSM_Emission, "Emission"},
                                     {eSM_Shininess, "Shininess"}, {0, nullptr}};
// Indexed by keyword number. The keyword table above cannot serve for this, as it lists Specular
// before Diffuse.
const char* const gSideNames[] = {"", "Ambient", "Diffuse", "Specular", "Emission", "Shininess"};

void SetColor(float* c, float r, float g, float b)
{
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = 1.0f;
}

void DefaultSide(SSideMaterial& side)
{
  SetColor(side.mAmbient, 0.2f, 0.2f, 0.2f);
  SetColor(side.mDiffuse, 0.8f, 0.8f, 0.8f);
  SetColor(side.mSpecular, 0, 0, 0);
  SetColor(side.mEmission, 0, 0, 0);
  side.mfShininess = 0.0f;
}

SLightMaterial* Find(const char* name)
{
  for (int i = 0; i < gLightMaterials.Num(); i++)
    if (TextEqualNoCase(gLightMaterials[i]->mName, name))
      return gLightMaterials[i];
  return nullptr;
}

int SideByName(const char* text, int side)
{
  if (EfIs(text, "Front"))
    return eLMS_Front;
  if (EfIs(text, "Back"))
    return eLMS_Back;
  if (EfIs(text, "Both"))
    return eLMS_Both;
  // An unknown word keeps the side the caller passed in.
  return side;
}

void LogMissing(const char* what, const char* suffix, const char* name, const CEffector* ef)
{
  HostLog(eLogWarning, "missing %s %s for LightMaterial '%s' in LightMaterials Effector '%s'\n", what, suffix,
          name, ef->mName);
}
}  // namespace

// An empty name cannot be declared or looked up: the statement is logged
// and has no effect.
SLightMaterial* SLightMaterial::mfAdd(const char* name)
{
  if (!name || !*name)
  {
    HostLog(eLogWarning, "SLightMaterial::mfAdd: NULL name\n");
    return nullptr;
  }
  // A known record is returned as it is, without new defaults, so values a later declaration
  // leaves out keep their earlier setting.
  if (SLightMaterial* found = Find(name))
    return found;
  SLightMaterial* mat = static_cast<SLightMaterial*>(HostAlloc(sizeof(SLightMaterial), "SLightMaterial"));
  memset(mat, 0, sizeof(*mat));
  mat->mnNumber = gLightMaterials.Num();
  TextCopy(mat->mName, name);
  DefaultSide(mat->mFront);
  DefaultSide(mat->mBack);
  gLightMaterials.AddElem(mat);
  return mat;
}

SLightMaterial* SLightMaterial::mfGet(const char* name)
{
  if (!name || !*name)
  {
    HostLog(eLogWarning, "SLightMaterial::mfGet: NULL name\n");
    return nullptr;
  }
  SLightMaterial* mat = Find(name);
  if (!mat)
    HostLog(eLogWarning, "Can't find LightMaterial '%s'\n", name);
  return mat;
}

SLightMaterial* EfFindLightMaterial(const char* name)
{
  return SLightMaterial::mfGet(name);
}

void EfCompileSideMaterial(CEffector* ef, const char* name, SSideMaterial* side, char* block)
{
  char *stName, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, gSideKeywords, &stName, &data)) > 0)
  {
    const char* arg = EfArg(stName, data);
    if (!arg)
    {
      LogMissing(gSideNames[keyword], "argument", name, ef);
      continue;
    }
    // Indexed by keyword number, with a filler at 0 as keywords start at 1. Shininess is 5, past
    // the end, so it must be handled before the lookup.
    float* colors[] = {nullptr, side->mAmbient, side->mDiffuse, side->mSpecular, side->mEmission};
    if (keyword == eSM_Shininess)
      side->mfShininess = ScrGetFloat(arg);
    else
      ScrGetColor(arg, colors[keyword]);
  }
}

void EfCompileDeclareLightMaterial(CEffector* ef, const char* name, char* block)
{
  SLightMaterial* mat = SLightMaterial::mfAdd(name);
  if (!mat)
    return;
  ef->mpLightMaterial = mat;
  // Each declaration starts again from both sides, even for a known material, until a Side
  // statement changes it.
  mat->meSide = eLMS_Both;
  char *stName, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, gLightMaterialKeywords, &stName, &data)) > 0)
  {
    char* arg = EfArg(stName, data);
    if (!arg)
    {
      // This table is in enum order, so keyword 1 is entry 0.
      LogMissing(gLightMaterialKeywords[keyword - 1].mName, keyword == eLM_Side ? "argument" : "properties",
                 mat->mName, ef);
      continue;
    }
    switch (keyword)
    {
      case eLM_Front: EfCompileSideMaterial(ef, mat->mName, &mat->mFront, arg); break;
      case eLM_Back: EfCompileSideMaterial(ef, mat->mName, &mat->mBack, arg); break;
      case eLM_Both:
        // Both is read into the back, which is then copied whole over the front. Statement order
        // matters: a Diffuse given in an earlier Front block is replaced by the back's, even if
        // Both sets only Ambient. A Front block after Both changes the front alone.
        EfCompileSideMaterial(ef, mat->mName, &mat->mBack, arg);
        mat->mFront = mat->mBack;
        break;
      case eLM_Side: mat->meSide = SideByName(arg, mat->meSide); break;
    }
  }
}
