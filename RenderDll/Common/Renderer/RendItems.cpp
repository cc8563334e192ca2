/*
 * Collects draw items in one fixed-size array and orders them by packed key. RendItemAdd checks
 * the numbers before packing them, then appends at gnItems; the array is read back through
 * RendItems and RendItemCount, and RendItemsSort works on whatever run it is given. Clearing
 * resets only the count, while freeing also drops the storage, so the next accepted item allocates
 * again. The warning flags are reset apart from the list, so emptying it several times in a frame
 * does not repeat a warning.
 */
#include "RenderDll/Common/Renderer/RendItems.h"

#include <utility>

#include "RenderDll/Common/Effectors/EffectorTable.h"
#include "RenderDll/Common/Package/HostServices.h"

namespace
{
// Module working storage: kRendItemsMax items, allocated on first use.
SRendItem* gpItems;
int gnItems;
bool gbWarned[eRIR_Count];

constexpr int kInsertionRun = 8;

// The key would spill into its neighbours, or the list would wrap: such an
// item is refused rather than drawn with the wrong object or lightmap.
ERendItemRefusal CheckItem(int effector, int object, int lightmap)
{
  // The first failing test names the reason: a bad slot together with a bad object gives
  // eRIR_Effector.
  if (effector < 0 || effector >= kEffectorSlots)
    return eRIR_Effector;
  // 1023 would fit the ten bits but is refused, because it is the world's number in the key; -1
  // passes and becomes 1023 in RendItemAdd.
  if (object < -1 || object >= kKeyWorldObject)
    return eRIR_Object;
  if (lightmap < 0 || lightmap > kKeyMaxLightmap)
    return eRIR_Lightmap;
  if (gnItems >= kRendItemsMax)
    return eRIR_Full;
  return eRIR_None;
}

void WarnOnce(ERendItemRefusal why, int value)
{
  if (gbWarned[why])
    return;
  gbWarned[why] = true;
  switch (why)
  {
  case eRIR_Object:
    HostLog(eLogWarning, "Render items of object %d skipped: the sort key holds objects 0-%d\n", value,
            kKeyWorldObject - 1);
    break;
  case eRIR_Lightmap:
    HostLog(eLogWarning, "Render items with lightmap %d skipped: the sort key holds lightmaps 0-%d\n", value,
            kKeyMaxLightmap);
    break;
  case eRIR_Effector:
    HostLog(eLogWarning, "Render items with effector slot %d skipped\n", value);
    break;
  default:
    HostLog(eLogWarning, "More than %d render items in a frame: the rest are skipped\n", kRendItemsMax);
    break;
  }
}

// For eRIR_Full the effector is returned too, but that warning prints the limit instead.
int RefusedValue(ERendItemRefusal why, int effector, int object, int lightmap)
{
  if (why == eRIR_Object)
    return object;
  if (why == eRIR_Lightmap)
    return lightmap;
  return effector;
}

void InsertionSort(SRendItem* items, int count)
{
  for (int i = 1; i < count; i++)
  {
    // Copied out first, because the shifting overwrites items[i].
    const SRendItem item = items[i];
    int j = i;
    for (; j > 0 && items[j - 1].mnSortKey > item.mnSortKey; j--)
      items[j] = items[j - 1];
    items[j] = item;
  }
}

// Keys 9, 4, 6 become a = 4, b = 9 after the swap, then b = 6, and the larger of the two, 6, is
// the median.
uint32_t MedianKey(const SRendItem* items, int count)
{
  uint32_t a = items[0].mnSortKey, b = items[count / 2].mnSortKey, c = items[count - 1].mnSortKey;
  if (a > b)
    std::swap(a, b);
  if (b > c)
    b = c;
  return a > b ? a : b;
}

// Hoare partition around the median of three; the smaller side recurses so
// the depth stays logarithmic.
void QuickSort(SRendItem* items, int count)
{
  while (count > kInsertionRun)
  {
    const uint32_t pivot = MedianKey(items, count);
    int i = -1, j = count;
    for (;;)
    {
      // Neither scan needs a bounds test: the pivot is a key of this range, and after a swap the
      // exchanged items stop the scans.
      do
        i++;
      while (items[i].mnSortKey < pivot);
      do
        j--;
      while (items[j].mnSortKey > pivot);
      if (i >= j)
        break;
      std::swap(items[i], items[j]);
    }
    // Keys up to the pivot are now on the left and keys from it upwards on the right. Neither side
    // is empty, so the loop always shrinks.
    const int left = j + 1;
    if (left < count - left)
    {
      QuickSort(items, left);
      items += left;
      count -= left;
    }
    else
    {
      QuickSort(items + left, count - left);
      count = left;
    }
  }
  InsertionSort(items, count);
}
}  // namespace

ERendItemRefusal RendItemAdd(CREBase* element, int sort, int effector, int object, int lightmap, int dynLight)
{
  const ERendItemRefusal why = CheckItem(effector, object, lightmap);
  if (why == eRIR_None && !gpItems)
    gpItems = (SRendItem*)HostAlloc(sizeof(SRendItem) * kRendItemsMax, kRendItemsTag);
  if (why != eRIR_None)
  {
    WarnOnce(why, RefusedValue(why, effector, object, lightmap));
    return why;
  }
  const int keyObject = object < 0 ? kKeyWorldObject : object;
  // Sort 2, the world, effector 5, lightmap 3 and no dynamic light give 0x2FFC0286.
  gpItems[gnItems++] = {RendItemKey(sort & 0xF, keyObject, effector, lightmap, dynLight), element};
  return eRIR_None;
}

int RendItemCount()
{
  return gnItems;
}

// Null until the first item is accepted and again after RendItemsFree.
SRendItem* RendItems()
{
  return gpItems;
}

void RendItemsClear()
{
  gnItems = 0;
}

void RendItemsNewFrame()
{
  for (bool& warned : gbWarned)
    warned = false;
}

void RendItemsFree()
{
  if (gpItems)
    HostFree(gpItems);
  gpItems = nullptr;
  gnItems = 0;
}

void RendItemsSort(SRendItem* items, int count)
{
  if (items && count > 1)
    QuickSort(items, count);
}
