// The chain of a model's levels of detail: "<name>_1<ext>", "<name>_2<ext>"...
// beside the base file, each a model of its own in the registry.
#pragma once

class CModel;

// Loads levels 1..`maxLods` behind `base` (just loaded from `path`) until a
// file is missing (silently) or does not load (`message` with the level and
// the base's name); `link` makes each level the next of the one before.
void ModelLoadLods(CModel& base, const char* path, const char* extension, int maxLods, const char* message,
                   void (*link)(CModel& previous, CModel& level));

// The level a model draws at `distance`: one step along the chain per `bias`
// units, at most `maxLods` (so a huge distance stops there); without a
// positive bias or distance the base draws.
template <typename TModel>
TModel* ModelLodFor(TModel* base, float bias, float distance, int maxLods)
{
  if (!(bias > 0.0f) || !(distance > 0.0f))
    return base;
  const float steps = distance / bias;
  const int count = steps < float(maxLods) ? int(steps) : maxLods;
  TModel* level = base;
  for (int i = 0; i < count && level->mpNextLod; i++)
    level = level->mpNextLod;
  return level;
}
