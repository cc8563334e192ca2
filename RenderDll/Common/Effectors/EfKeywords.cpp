/*
 * Holds the word lists that turn script statements into numbers: a reader passes one list to the
 * tokenizer and switches on the number it gets back. The lists follow the nesting of a script,
 * from file to effector body, then to the blocks within a body, and down to the stages of a
 * texture modification. Each list ends with a zero number and a null word, which is the only mark
 * of its length. The table at the end gathers them all, so a new list has to be entered there as
 * well.
 */
#include "RenderDll/Common/Effectors/EfKeywords.h"

// Three of these words carry a leading dot as part of the keyword, while "Version" has none. The
// script reader skips everything until it meets the first.
const SScrKeyword gEfFileKeywords[] = {
    {eFK_StartScript, ".StartScript"}, {eFK_EndScript, ".EndScript"}, {eFK_Effector, ".Effector"},
    {eFK_Version, "Version"}, {0, nullptr},
};

// The position in a list has no bearing on the number: "TavroMap" stands sixth here and gives 11.
const SScrKeyword gEfBodyKeywords[] = {
    {eBK_Params, "Params"}, {eBK_Flare, "Flare"}, {eBK_SunFlares, "SunFlares"}, {eBK_CurFlare, "CurFlare"},
    {eBK_Layer, "Layer"}, {eBK_TavroMap, "TavroMap"}, {eBK_ClientEffect, "ClientEffect"},
    {eBK_Orient, "Orient"}, {eBK_TexProcedure, "TexProcedure"}, {eBK_LightStyle, "LightStyle"},
    {eBK_DeclareMaterial, "DeclareMaterial"}, {eBK_DeclareLightMaterial, "DeclareLightMaterial"}, {0, nullptr},
};

// No word here is a prefix of another, so the order is free at present. A new word such as
// "FogGenX" would have to stand before "FogGen", or the shorter one would match first. "NoSpots"
// stands second and gives 18.
const SScrKeyword gEfParamKeywords[] = {
    {ePK_NoMipmaps, "NoMipmaps"}, {ePK_NoSpots, "NoSpots"}, {ePK_Material, "Material"},
    {ePK_PolygonOffset, "PolygonOffset"}, {ePK_FogParms, "FogParms"}, {ePK_FogGen, "FogGen"},
    {ePK_Portal, "Portal"}, {ePK_Lightning, "Lightning"}, {ePK_DeformVertexes, "DeformVertexes"},
    {ePK_NoDeformEdges, "NoDeformEdges"}, {ePK_TessSize, "TessSize"}, {ePK_SkyBox, "SkyBox"},
    {ePK_SkyTessPoint, "SkyTessPoint"}, {ePK_SkySmoothZone0, "SkySmoothZone0"},
    {ePK_SkySmoothZone1, "SkySmoothZone1"}, {ePK_SkyBorderColor, "SkyBorderColor"},
    {ePK_SkySmoothLayersMask, "SkySmoothLayersMask"}, {ePK_Cull, "Cull"}, {ePK_FogOnly, "FogOnly"},
    {ePK_Sort, "Sort"}, {ePK_Detail, "Detail"}, {ePK_NoDetail, "NoDetail"}, {ePK_Normal, "Normal"},
    {ePK_BumpEval, "BumpEval"}, {ePK_BumpScale, "BumpScale"}, {ePK_BumpOffset, "BumpOffset"},
    {ePK_SndEnvironment, "SndEnvironment"}, {ePK_LightMaterial, "LightMaterial"}, {0, nullptr},
};

const SScrKeyword gEfFogKeywords[] = {
    {eFG_Color, "Color"}, {eFG_Density, "Density"}, {eFG_Axis, "Axis"}, {0, nullptr},
};

// Meant for wave blocks wherever they occur, so a word added here is accepted in all of them.
const SScrKeyword gEfWaveKeywords[] = {
    {eWK_Type, "Type"}, {eWK_Level, "Level"}, {eWK_Amp, "Amp"}, {eWK_Phase, "Phase"},
    {eWK_Freq, "Freq"}, {eWK_Clamp, "Clamp"}, {0, nullptr},
};

const SScrKeyword gEfDeformKeywords[] = {
    {eDK_Div, "Div"}, {eDK_DeformGen, "DeformGen"}, {0, nullptr},
};

const SScrKeyword gEfLightningKeywords[] = {
    {eLK_Map, "Map"}, {eLK_Distance, "Distance"}, {eLK_Delay, "Delay"}, {eLK_SndDelay, "SndDelay"},
    {eLK_SndVolume, "SndVolume"}, {0, nullptr},
};

// Here too the numbers come from the enum: "LMRes" is first in the list and gives 2, "TransHole"
// is second and gives 1.
const SScrKeyword gEfMapKeywords[] = {
    {eMK_LMRes, "LMRes"}, {eMK_TransHole, "TransHole"}, {eMK_NoLightmap, "NoLightmap"},
    {eMK_SurfLight, "SurfLight"}, {eMK_SurfLStyle, "SurfLStyle"}, {eMK_SurfColor, "SurfColor"},
    {eMK_SunParms, "SunParms"}, {eMK_MapTexture, "MapTexture"}, {eMK_NoSkyLight, "NoSkyLight"},
    {eMK_LFType, "LFType"}, {eMK_LFFunc, "LFFunc"}, {eMK_LFScale, "LFScale"}, {eMK_LFPerPixel, "LFPerPixel"},
    {eMK_LFNormalizedColor, "LFNormalizedColor"}, {0, nullptr},
};

// "TexGen" and "tcGen" have separate numbers but share one case in the layer reader, as do
// "TexCoordMod" and "tcMod". A word added here does nothing until that reader has a case or a
// table entry for it.
const SScrKeyword gEfLayerKeywords[] = {
    {eLY_Map, "Map"}, {eLY_TexType, "TexType"}, {eLY_Blend, "Blend"}, {eLY_NoPortalBlend, "NoPortalBlend"},
    {eLY_DepthFunc, "DepthFunc"}, {eLY_AlphaFunc, "AlphaFunc"}, {eLY_ClampTexCoords, "ClampTexCoords"},
    {eLY_rgbGen, "rgbGen"}, {eLY_AlphaGen, "AlphaGen"}, {eLY_TexGen, "TexGen"}, {eLY_tcGen, "tcGen"},
    {eLY_TexCoordMod, "TexCoordMod"}, {eLY_tcMod, "tcMod"}, {eLY_DepthMask, "DepthMask"},
    {eLY_NoDepthTest, "NoDepthTest"}, {eLY_Sequence, "Sequence"}, {eLY_Procedure, "Procedure"},
    {eLY_NoMipmaps, "NoMipmaps"}, {eLY_BumpDetect, "BumpDetect"}, {eLY_TexColorOp, "TexColorOp"},
    {eLY_CloudsDepth, "CloudsDepth"}, {eLY_CloudsSize, "CloudsSize"}, {eLY_CloudsSpeed, "CloudsSpeed"},
    {eLY_SkyPointColor, "SkyPointColor"}, {eLY_SkyCornerColor, "SkyCornerColor"},
    {eLY_SkySmoothCornerColor0, "SkySmoothCornerColor0"}, {eLY_SkySmoothCornerColor1, "SkySmoothCornerColor1"},
    {0, nullptr},
};

// These words choose a stage; the statements inside a stage come from the lists below.
// "ConstScroll" has no list under its own name.
const SScrKeyword gEfTexModKeywords[] = {
    {eTK_Turbulence, "Turbulence"}, {eTK_Scale, "Scale"}, {eTK_Scroll, "Scroll"},
    {eTK_ConstScroll, "ConstScroll"}, {eTK_Stretch, "Stretch"}, {eTK_Transform, "Transform"},
    {eTK_Rotate, "Rotate"}, {0, nullptr},
};

// Const, Scale, Start and Freq give 1 to 4 here and in the Stretch list alike, since both use the
// same enum entries.
const SScrKeyword gEfTurbulenceKeywords[] = {
    {eSK_Const, "Const"}, {eSK_Scale, "Scale"}, {eSK_Start, "Start"}, {eSK_Freq, "Freq"}, {0, nullptr},
};

// "UScale" and "VScale" give 5 and 6, distinct from the plain "Scale" of Turbulence and Stretch,
// which gives 2.
const SScrKeyword gEfScaleKeywords[] = {
    {eSK_UScale, "UScale"}, {eSK_VScale, "VScale"}, {0, nullptr},
};

const SScrKeyword gEfScrollKeywords[] = {
    {eSK_UScroll, "UScroll"}, {eSK_VScroll, "VScroll"}, {0, nullptr},
};

const SScrKeyword gEfStretchKeywords[] = {
    {eSK_Form, "Form"}, {eSK_Const, "Const"}, {eSK_Scale, "Scale"}, {eSK_Start, "Start"}, {eSK_Freq, "Freq"},
    {0, nullptr},
};

const SScrKeyword gEfTransformKeywords[] = {
    {eSK_VecsU, "VecsU"}, {eSK_VecsV, "VecsV"}, {0, nullptr},
};

// "Time" gives 13 here but 2 in the Sequence list, so a number can be read only together with the
// list it came from.
const SScrKeyword gEfRotateKeywords[] = {
    {eSK_Angle, "Angle"}, {eSK_Time, "Time"}, {0, nullptr},
};

const SScrKeyword gEfSequenceKeywords[] = {
    {eQK_Maps, "Maps"}, {eQK_Time, "Time"}, {eQK_Random, "Random"}, {eQK_Loop, "Loop"}, {0, nullptr},
};

// The first member is a label for the list and not always a word of the scripts, as "file" and
// "wave" show. A walk over the table stops at the null pair.
const SEfKeywordTable gEfKeywordTables[] = {
    {"file", gEfFileKeywords}, {"body", gEfBodyKeywords}, {"Params", gEfParamKeywords},
    {"FogParms", gEfFogKeywords}, {"wave", gEfWaveKeywords}, {"DeformVertexes", gEfDeformKeywords},
    {"Lightning", gEfLightningKeywords}, {"TavroMap", gEfMapKeywords}, {"Layer", gEfLayerKeywords},
    {"tcMod", gEfTexModKeywords}, {"Turbulence", gEfTurbulenceKeywords}, {"Scale", gEfScaleKeywords},
    {"Scroll", gEfScrollKeywords}, {"Stretch", gEfStretchKeywords}, {"Transform", gEfTransformKeywords},
    {"Rotate", gEfRotateKeywords}, {"Sequence", gEfSequenceKeywords}, {nullptr, nullptr},
};
