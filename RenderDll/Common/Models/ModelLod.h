// The chain of a model's levels of detail: "<name>_1<ext>", "<name>_2<ext>"...
// beside the base file, each a model of its own in the registry.
#pragma once

class CModel;

// Loads levels 1..`maxLods` behind `base` (just loaded from `path`) until a
// file is missing (silently) or does not load (`message` with the level and
// the base's name); `link` makes each level the next of the one before.
void ModelLoadLods(CModel& base, const char* path, const char* extension, int maxLods, const char* message,
                   void (*link)(CModel& previous, CModel& level));
