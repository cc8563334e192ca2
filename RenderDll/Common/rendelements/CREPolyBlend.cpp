// The plain poly blend's operations besides the fill, and the counters of
// both kinds for the status report.
#include "RenderDll/Common/rendelements/CREClientEffects.h"
#include "Shared/Interface/ViewRecords.h"

SPolyBlendStats gPolyBlendStats;

void PolyBlendStatsClear()
{
  gPolyBlendStats = {};
}

void PolyBlendStatusLines(TfnStatusLine print, void* context)
{
  const SPolyBlendStats& s = gPolyBlendStats;
  const SStatusLine lines[] = {{"Num Indices: %i\n", s.mnIndices},
                               {"Num Verts: %i\n", s.mnVerts},
                               {"Num Render AnimPolys: %i\n", s.mnAnimFills},
                               {"Num Occluding AnimPolys: %i\n", s.mnAnimCullTests},
                               {"Num Render Polys: %i\n", s.mnFills},
                               {"Num Occluding Polys: %i\n", s.mnCullTests}};
  PrintStatusLines(lines, "\nBlended Polygons status info:\n", print, context);
}

void CREPolyBlend::mfSetClientDefaults()
{
  mfScaleX = mfScaleY = kPolyBlendClientScale;
  mnOrients = 1;
}

void CREPolyBlend::mfFillRB()
{
  gPolyBlendStats.mnFills++;
  mfFillQuads();
}

// A plain blend is small enough never to be worth culling.
int CREPolyBlend::mfCullTest(SRenderObject*)
{
  gPolyBlendStats.mnCullTests++;
  return 0;
}

// Stays while its brightness ramp runs; without a ramp for ever.
int CREPolyBlend::mfIsPlaying(SRenderObject* object, float time)
{
  const float span = mRgbDecay[2];
  if (span == 0.0f || !object)
    return 1;
  return object->mfStartTime + span >= time ? 1 : 0;
}
