// The keyword lists of effector scripts and the numbers their statements
// hand back. A longer keyword always stands before a shorter one that is
// its prefix, since the tokenizer takes the first entry that matches.
#pragma once

#include "RenderDll/Common/Parser/Script.h"

// Numbers begin at 1 in every enum here because 0 belongs to the entry that closes a list, and the
// layer reader goes on only while the result is above 0.
enum EEfFileKw { eFK_StartScript = 1, eFK_EndScript, eFK_Effector, eFK_Version };

enum EEfBodyKw
{
  // Values are written out, so moving or inserting an entry changes no other number.
  eBK_Params = 1, eBK_Layer = 2, eBK_Flare = 3, eBK_SunFlares = 4, eBK_CurFlare = 5, eBK_ClientEffect = 6,
  eBK_Orient = 7, eBK_LightStyle = 8, eBK_TexProcedure = 9, eBK_DeclareMaterial = 10, eBK_TavroMap = 11,
  eBK_DeclareLightMaterial = 12,
};

enum EEfParamKw
{
  // Numbered by position: an entry put in the middle shifts all those after it. The lists name the
  // enumerators, so they follow once rebuilt.
  ePK_NoMipmaps = 1, ePK_PolygonOffset, ePK_FogParms, ePK_FogGen, ePK_Portal, ePK_Lightning, ePK_DeformVertexes,
  ePK_TessSize, ePK_SkyBox, ePK_SkyTessPoint, ePK_SkySmoothZone0, ePK_SkySmoothZone1, ePK_SkySmoothLayersMask,
  ePK_SkyBorderColor, ePK_Cull, ePK_FogOnly, ePK_Sort, ePK_NoSpots, ePK_Material, ePK_NoDeformEdges, ePK_Detail,
  ePK_NoDetail, ePK_Normal, ePK_BumpEval, ePK_BumpScale, ePK_BumpOffset, ePK_SndEnvironment, ePK_LightMaterial,
};

enum EEfFogKw { eFG_Color = 1, eFG_Density, eFG_Axis };
// A separate count from 1; eWK_Type, eDK_Div and eLK_Map are all 1 and must not be mixed in one
// switch.
enum EEfWaveKw { eWK_Type = 1, eWK_Level, eWK_Amp, eWK_Phase, eWK_Freq, eWK_Clamp };
enum EEfDeformKw { eDK_Div = 1, eDK_DeformGen };
enum EEfLightningKw { eLK_Map = 1, eLK_Distance, eLK_Delay, eLK_SndDelay, eLK_SndVolume };

enum EEfMapKw
{
  eMK_TransHole = 1, eMK_LMRes, eMK_NoSkyLight, eMK_NoLightmap, eMK_SurfLight, eMK_SurfColor, eMK_SurfLStyle,
  eMK_SunParms, eMK_LFType, eMK_LFScale, eMK_LFNormalizedColor, eMK_LFPerPixel, eMK_LFFunc, eMK_MapTexture,
};

enum EEfLayerKw
{
  // The two spellings of a statement are neighbours with their own numbers, as eLY_TexGen 9 and
  // eLY_tcGen 10, so a reader must name both cases.
  eLY_Map = 1, eLY_Blend, eLY_NoPortalBlend, eLY_AlphaFunc, eLY_DepthFunc, eLY_ClampTexCoords, eLY_rgbGen,
  eLY_AlphaGen, eLY_TexGen, eLY_tcGen, eLY_TexCoordMod, eLY_tcMod, eLY_DepthMask, eLY_NoDepthTest, eLY_Sequence,
  eLY_CloudsDepth, eLY_CloudsSize, eLY_CloudsSpeed, eLY_SkyPointColor, eLY_SkyCornerColor,
  eLY_SkySmoothCornerColor0, eLY_SkySmoothCornerColor1, eLY_Procedure, eLY_TexType, eLY_NoMipmaps,
  eLY_BumpDetect, eLY_TexColorOp,
};

enum EEfTexModKw
{
  eTK_Turbulence = 1, eTK_Scale, eTK_Scroll, eTK_ConstScroll, eTK_Stretch, eTK_Transform, eTK_Rotate,
};

// The statements of the stage blocks, numbered across all stages.
enum EEfStageKw
{
  // One count for all stages keeps similar words apart: eSK_Scale is 2, eSK_UScale 5 and
  // eSK_UScroll 7. Only a word with the same spelling in two stages shares its number.
  eSK_Const = 1, eSK_Scale, eSK_Start, eSK_Freq, eSK_UScale, eSK_VScale, eSK_UScroll, eSK_VScroll, eSK_Form,
  eSK_VecsU, eSK_VecsV, eSK_Angle, eSK_Time,
};

// Not part of the stage count: eQK_Time is 2, while eSK_Time is 13.
enum EEfSequenceKw { eQK_Maps = 1, eQK_Time, eQK_Random, eQK_Loop };

// Declared without a size, so a user of the header cannot take sizeof and has to walk to the null
// word.
extern const SScrKeyword gEfFileKeywords[];
extern const SScrKeyword gEfBodyKeywords[];
extern const SScrKeyword gEfParamKeywords[];
extern const SScrKeyword gEfFogKeywords[];
extern const SScrKeyword gEfWaveKeywords[];
extern const SScrKeyword gEfDeformKeywords[];
extern const SScrKeyword gEfLightningKeywords[];
extern const SScrKeyword gEfMapKeywords[];
extern const SScrKeyword gEfLayerKeywords[];
extern const SScrKeyword gEfTexModKeywords[];
extern const SScrKeyword gEfTurbulenceKeywords[];
extern const SScrKeyword gEfScaleKeywords[];
extern const SScrKeyword gEfScrollKeywords[];
extern const SScrKeyword gEfStretchKeywords[];
extern const SScrKeyword gEfTransformKeywords[];
extern const SScrKeyword gEfRotateKeywords[];
extern const SScrKeyword gEfSequenceKeywords[];

// Every list above, for checks over all of them; ends with a null list.
struct SEfKeywordTable
{
  // Null in the closing entry, like the list beside it.
  const char* mszName;
  const SScrKeyword* mpKeywords;
};
extern const SEfKeywordTable gEfKeywordTables[];
