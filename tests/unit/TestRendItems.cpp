// The render-item list: key packing, the refusals that keep the key sound,
// and the sort.
#include <algorithm>
#include <random>

#include "CoreTest.h"
#include "RenderDll/Common/Renderer/RendItems.h"
#include "RenderDll/Common/rendelements/RendElement.h"

namespace
{
// These tests drive the program-wide render-item list through RendItemAdd, read the stored keys
// and elements back, and hand the sort arrays of their own. The fixture empties the list and
// begins a new frame before a test, so counts start at 0 and the once-per-frame warnings can be
// logged again; afterwards it frees the list. The key and sort tests need no fixture because they
// touch none of that shared state.
class CRendItemsTest : public CCoreTest
{
protected:
  CREBase mElement;

  void SetUp() override
  {
    CCoreTest::SetUp();
    RendItemsClear();
    RendItemsNewFrame();
  }
  void TearDown() override { RendItemsFree(); }
};

TEST(RendItemKey, FieldsPackMostSignificantFirst)
{
  // The fields fill all 32 bits: dynamic light bit 0, lightmap bits 1 to 6, effector 7 to 17,
  // object 18 to 27, sort class 28 to 31. In the last row 0x3FFC0000 already holds sort class 3
  // and object 1023, so or-ing 3u << 28 changes nothing; the key is 0x3FFF000B.
  struct SCase
  {
    int mnSort, mnObject, mnEffector, mnLightmap, mnDyn;
    uint32_t mnKey;
  } cases[] = {
      {0, 0, 0, 0, 0, 0u},
      {0, 0, 0, 0, 1, 1u},
      {0, 0, 0, 63, 0, 63u << 1},
      {0, 0, 2047, 0, 0, 2047u << 7},
      {0, 1023, 0, 0, 0, 1023u << 18},
      {15, 0, 0, 0, 0, 15u << 28},
      {3, 1023, 1536, 5, 1, 0x3FFC0000u | (1536u << 7) | (5u << 1) | 1u | (3u << 28)},
  };
  for (const SCase& c : cases)
  {
    const uint32_t key = RendItemKey(c.mnSort, c.mnObject, c.mnEffector, c.mnLightmap, c.mnDyn);
    EXPECT_EQ(key, c.mnKey) << c.mnSort << " " << c.mnObject << " " << c.mnEffector;
    EXPECT_EQ(KeySort(key), c.mnSort);
    EXPECT_EQ(KeyObject(key), c.mnObject);
    EXPECT_EQ(KeyEffector(key), c.mnEffector);
    EXPECT_EQ(KeyLightmap(key), c.mnLightmap);
    EXPECT_EQ(KeyDynLight(key), c.mnDyn);
  }
  // Sort class outranks every object, an object every effector, and so on.
  EXPECT_LT(RendItemKey(1, 1023, 2047, 63, 1), RendItemKey(2, 0, 0, 0, 0));
  // 0x3003FFFF against 0x30040000: object 1 with empty lower fields still sorts after object 0
  // with all of them full.
  EXPECT_LT(RendItemKey(3, 0, 2047, 63, 1), RendItemKey(3, 1, 0, 0, 0));
  // Below the object field this compares 767 (5 * 128 + 127) with 768 (6 * 128).
  EXPECT_LT(RendItemKey(3, 0, 5, 63, 1), RendItemKey(3, 0, 6, 0, 0));
}

TEST_F(CRendItemsTest, WorldObjectIsKeyedAs1023)
{
  // RendItemAdd takes the effector before the object, RendItemKey the object before the effector.
  // Here 7 is the effector and -1 the world.
  ASSERT_EQ(RendItemAdd(&mElement, 3, 7, -1, 2, 1), eRIR_None);
  ASSERT_EQ(RendItemCount(), 1);
  EXPECT_EQ(RendItems()[0].mnSortKey, RendItemKey(3, 1023, 7, 2, 1));
  EXPECT_EQ(RendItems()[0].mpElement, &mElement);
}

// Numbers the key cannot hold would alias the world or the neighbouring
// field; such items are refused with one warning per frame and kind.
TEST_F(CRendItemsTest, NumbersOutsideTheKeyAreRefusedAndWarnedOncePerFrame)
{
  struct SCase
  {
    // In RendItemAdd's argument order. Object 1023 is refused because the world's items are stored
    // under that number.
    int mnEffector, mnObject, mnLightmap;
    ERendItemRefusal meWhy;
    const char* mszWarning;
  } cases[] = {
      {7, 1023, 0, eRIR_Object, "Render items of object 1023 skipped"},
      {7, 5000, 0, eRIR_Object, "Render items of object 5000 skipped"},
      {7, -2, 0, eRIR_Object, "Render items of object -2 skipped"},
      {7, 0, 64, eRIR_Lightmap, "Render items with lightmap 64 skipped"},
      {7, 0, -1, eRIR_Lightmap, "Render items with lightmap -1 skipped"},
      {2048, 0, 0, eRIR_Effector, "Render items with effector slot 2048 skipped"},
      {-1, 0, 0, eRIR_Effector, "Render items with effector slot -1 skipped"},
  };
  for (const SCase& c : cases)
  {
    // A new frame allows the warning again and an empty log lets the size check below count this
    // case alone.
    RendItemsNewFrame();
    mHost.mLog.mfClear();
    EXPECT_EQ(RendItemAdd(&mElement, 3, c.mnEffector, c.mnObject, c.mnLightmap, 0), c.meWhy) << c.mszWarning;
    // The repeat must return the same reason but add no second log entry.
    EXPECT_EQ(RendItemAdd(&mElement, 3, c.mnEffector, c.mnObject, c.mnLightmap, 0), c.meWhy) << c.mszWarning;
    EXPECT_TRUE(mHost.mLog.mfContains(c.mszWarning, eLogWarning)) << c.mszWarning;
    EXPECT_EQ(mHost.mLog.mfEntries().size(), 1u) << c.mszWarning;
  }
  EXPECT_EQ(RendItemCount(), 0);
  // The largest numbers that fit: 1022 is the last object before the world's 1023.
  EXPECT_EQ(RendItemAdd(&mElement, 3, 2047, 1022, 63, 1), eRIR_None);
}

TEST_F(CRendItemsTest, AFullListRefusesTheRestInsteadOfWrapping)
{
  // The modulus keeps the effector between 0 and 2047, so nothing but a full list could refuse an
  // item.
  for (int i = 0; i < kRendItemsMax; i++)
    ASSERT_EQ(RendItemAdd(&mElement, 3, i % 2048, 0, 0, 0), eRIR_None);
  mHost.mLog.mfClear();
  EXPECT_EQ(RendItemAdd(&mElement, 15, 0, 0, 0, 0), eRIR_Full);
  EXPECT_EQ(RendItemAdd(&mElement, 15, 0, 0, 0, 0), eRIR_Full);
  EXPECT_EQ(RendItemCount(), kRendItemsMax);
  // Had the index wrapped, the refused items of sort class 15 would have replaced this one of
  // class 3.
  EXPECT_EQ(RendItems()[0].mnSortKey, RendItemKey(3, 0, 0, 0, 0));
  EXPECT_EQ(mHost.mLog.mfEntries().size(), 1u);
  EXPECT_TRUE(mHost.mLog.mfContains("More than 65536 render items in a frame", eLogWarning));
}

// The same keys in the same order as std::sort, whatever the run lengths
// and however many keys repeat; the elements travel with their keys.
TEST(RendItemsSort, OrdersKeysAsStdSortDoes)
{
  std::mt19937 random(7);
  // The element is picked by key % 16, so the pairing can be worked out again after the sort.
  // Equal keys share an element, which makes the check independent of how ties are ordered.
  static CREBase elements[16];
  for (int count : {0, 1, 2, 3, 8, 9, 17, 100, 1000, 65536})
    for (uint32_t range : {4u, 1000u, 0xFFFFFFFFu})
    {
      std::vector<SRendItem> items(count);
      for (SRendItem& item : items)
      {
        item.mnSortKey = (uint32_t)(random() % range) | (range > 1000 ? 0x80000000u : 0u);
        item.mpElement = &elements[item.mnSortKey % 16];
      }
      std::vector<uint32_t> expected;
      for (const SRendItem& item : items)
        expected.push_back(item.mnSortKey);
      std::sort(expected.begin(), expected.end());
      // For count 0 the vector is empty and data() may be null, so the sort must accept that.
      RendItemsSort(items.data(), count);
      std::vector<uint32_t> keys;
      for (const SRendItem& item : items)
      {
        keys.push_back(item.mnSortKey);
        ASSERT_EQ(item.mpElement, &elements[item.mnSortKey % 16]);
      }
      EXPECT_EQ(keys, expected) << count << " keys below " << range;
    }
}

TEST(RendItemsSort, SortedAndReversedInputs)
{
  for (bool reversed : {false, true})
  {
    std::vector<SRendItem> items(5000);
    // Ascending keys run from 0 to 14997 in steps of 3, descending ones from 0xFFFFFFFF to
    // 0xFFFFEC78.
    for (int i = 0; i < 5000; i++)
      items[i].mnSortKey = reversed ? 0xFFFFFFFFu - (uint32_t)i : (uint32_t)i * 3u;
    RendItemsSort(items.data(), (int)items.size());
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const SRendItem& a, const SRendItem& b) { return a.mnSortKey < b.mnSortKey; }));
  }
}
}  // namespace
