// Render items: a 32-bit sort key and the element that fills the render
// buffer. One list serves the frame's views and the 2D flushes between them.
#pragma once

#include <cstdint>

class CREBase;

struct SRendItem
{
  uint32_t mnSortKey;
  CREBase* mpElement;
};

inline constexpr int kRendItemsMax = 65536;
inline constexpr const char* kRendItemsTag = "RendItems";

// Key fields, most significant first: sort class (4 bits), object number
// (10), effector slot (11), lightmap (6), dynamic-light flag (1).
inline constexpr int kKeySortShift = 28;
inline constexpr int kKeyObjectShift = 18;
inline constexpr int kKeyEffectorShift = 7;
inline constexpr int kKeyLightmapShift = 1;
inline constexpr uint32_t kKeyObjectMask = 0x3FF;
inline constexpr uint32_t kKeyEffectorMask = 0x7FF;
inline constexpr uint32_t kKeyLightmapMask = 0x3F;
// The object number of the world and of items without an object.
inline constexpr int kKeyWorldObject = 1023;
inline constexpr int kKeyMaxLightmap = 63;

inline uint32_t RendItemKey(int sort, int object, int effector, int lightmap, int dynLight)
{
  return (uint32_t)sort << kKeySortShift | (uint32_t)object << kKeyObjectShift |
         (uint32_t)effector << kKeyEffectorShift | (uint32_t)lightmap << kKeyLightmapShift | (dynLight ? 1u : 0u);
}

inline int KeySort(uint32_t key) { return (int)(key >> kKeySortShift); }
inline int KeyObject(uint32_t key) { return (int)((key >> kKeyObjectShift) & kKeyObjectMask); }
inline int KeyEffector(uint32_t key) { return (int)((key >> kKeyEffectorShift) & kKeyEffectorMask); }
inline int KeyLightmap(uint32_t key) { return (int)((key >> kKeyLightmapShift) & kKeyLightmapMask); }
inline int KeyDynLight(uint32_t key) { return (int)(key & 1u); }

// Why an item was refused (RendItemAdd); each is warned about once per frame.
enum ERendItemRefusal
{
  eRIR_None,
  eRIR_Object,    // an object number the key cannot hold (not 0-1022, nor the world)
  eRIR_Lightmap,  // a lightmap number outside 0-63
  eRIR_Effector,  // no effector, or a slot outside the table
  eRIR_Full,      // the list holds kRendItemsMax items
  eRIR_Count,
};

// Queues an element with the key made from its effector's sort class and
// slot. `object` -1 means the world (1023 in the key). The list's storage
// comes from the host on first use. Refused items are not queued and draw a
// level-3 warning the first time in a frame.
ERendItemRefusal RendItemAdd(CREBase* element, int sort, int effector, int object, int lightmap, int dynLight);
int RendItemCount();
SRendItem* RendItems();
// Empties the list (keeps the storage).
void RendItemsClear();
// The warnings may be given again (start of a frame).
void RendItemsNewFrame();
void RendItemsFree();

// Sorts items by key, ascending as unsigned numbers: a quicksort that hands
// runs of 8 or fewer to an insertion sort. Equal keys keep no order.
void RendItemsSort(SRendItem* items, int count);
