// Visibility: the run-length coded cluster rows, the leaf of a point, and
// the marking of the leaves and nodes a view can see.
#include "RenderDll/Common/Models/BspLoad.h"
#include "RenderDll/Common/Models/BspReader.h"
#include "RenderDll/Common/Models/ModelBsp.h"

namespace
{
// The two rows of the last answers; the spare bytes take a run that passes
// the row's end.
uint8_t gVisRow[kVisRowBytes + kVisRowSpare];
// Separate from gVisRow, so a PVS row and a PHS row can be held at the same time.
uint8_t gHearRow[kVisRowBytes + kVisRowSpare];

// Returns `row` filled for one cluster. Without visibility data, or for a cluster outside
// 0..mnClusters-1 such as the -1 of a leaf outside the world, every bit is set and everything
// counts as visible.
uint8_t* ClusterRow(CModelBsp& level, int cluster, int set, uint8_t* row)
{
  const SLevelVisHeader* vis = level.mpVis;
  if (!vis || cluster < 0 || cluster >= vis->mnClusters)
  {
    memset(row, 0xFF, size_t(level.mnClusters + 7) >> 3);
    return row;
  }
  level.mfDecompressVis(level.mpVisData + vis->mfOffset(cluster, set), row);
  return row;
}

// Stops at the first item already carrying `frame`: whoever marked it went on to the root, so the
// rest of the path is done. Leaves that share ancestors thus walk them once per frame value.
void MarkUp(SLevelTreeItem* item, int frame)
{
  for (; item && item->mnVisFrame != frame; item = item->mpParent)
    item->mnVisFrame = frame;
}
}  // namespace

// Needs mLeaves filled beforehand, since the leaf clusters are checked against the count read
// here.
void BspLoadVisibility(CModelBsp& level, CBspReader& reader)
{
  static constexpr const char* kFunction = "CModelBsp::mfLoadVisibility";
  const SBspMember m = reader.mfMember("SVisibility");
  if (!m.mnLength)
    return;
  if (m.mnLength < 4)
    HostFatal("%s: funny data size in resource <%s>", kFunction, level.mszName);
  // The level keeps its own copy because the header is converted in place, while the raw values
  // are still read from the pack's bytes.
  level.mpVisData = static_cast<uint8_t*>(HostAlloc(size_t(m.mnLength), "malloc"));
  memcpy(level.mpVisData, m.mpData, size_t(m.mnLength));
  level.mnVisBytes = m.mnLength;
  level.mpVis = reinterpret_cast<SLevelVisHeader*>(level.mpVisData);
  const int clusters = BspLong(m.mpData);
  // The + 1 lets the count equal kMaxClusters, whose row fills exactly kVisRowBytes.
  reader.mfCheckIndex(clusters, kMaxClusters + 1, kFunction, "bad cluster count");
  // One count word plus two offsets per cluster: 10 clusters need at least 84 bytes.
  if (4 + 8 * int64_t(clusters) > m.mnLength)
    HostFatal("%s: cluster offsets past the data in resource <%s>", kFunction, level.mszName);
  level.mpVis->mnClusters = clusters;
  for (int i = 0; i < clusters; i++)
    for (int s = 0; s < 2; s++)
    {
      const int offset = BspLong(m.mpData + 4 + 8 * i + 4 * s);
      reader.mfCheckIndex(offset, m.mnLength, kFunction, "bad row offset");
      level.mpVis->mfOffset(i, s) = offset;
    }
  // Negative clusters pass; for the others mfCheckIndex repeats a test already known to fail, to
  // get its message.
  for (int i = 0; i < level.mLeaves.Num(); i++)
    if (level.mLeaves[i].mnCluster >= clusters)
      reader.mfCheckIndex(level.mLeaves[i].mnCluster, clusters, kFunction, "leaf cluster past the data");
}

// Decoding stops at the member's end as well as at the row's.
int CModelBsp::mfDecompressVis(const uint8_t* in, uint8_t* out)
{
  // One bit per cluster, rounded up to whole bytes: 13 clusters take 2.
  const int row = mpVis ? (mpVis->mnClusters + 7) >> 3 : 0;
  const uint8_t* end = mpVisData + mnVisBytes;
  int written = 0;
  while (written < row && in < end)
  {
    // A non-zero byte stands for itself; a zero is followed by the number of zero bytes to write.
    // 05 00 03 81 decodes to 05 00 00 00 81.
    if (*in)
    {
      out[written++] = *in++;
      continue;
    }
    if (in + 1 >= end)
      break;
    const int count = in[1];
    // A zero count would add nothing to the row, so it is treated as damage.
    if (!count)
      HostFatal("CModelBsp::mfDecompressVis: 0 repeat");
    // The run is not clipped to the row. It starts at most at row - 1 and adds up to 255 bytes, so
    // `out` needs kVisRowSpare bytes behind the row.
    memset(out + written, 0, size_t(count));
    written += count;
    in += 2;
  }
  if (written < row)
    memset(out + written, 0, size_t(row - written));
  return written < row ? row : written;
}

SLevelLeaf* CModelBsp::mfPointInLeaf(const float* point)
{
  if (meKind != eMK_Level)
    HostFatal("CModelBsp::mfPointInLeaf: bad object");
  SLevelTreeItem* item = mNodes.Num() ? &mNodes[0] : nullptr;
  // Descends until the contents are no longer -1, which is a leaf; a level without nodes gives
  // null.
  while (item && item->mnContents == -1)
  {
    const SLevelNode* node = static_cast<SLevelNode*>(item);
    const SPlane& plane = *node->mpPlane;
    const float d = point[0] * plane.mNormal.x + point[1] * plane.mNormal.y + point[2] * plane.mNormal.z -
                    plane.mfDist;
    // A point exactly on the plane has d == 0 and goes to the back child.
    item = node->mpChildren[d > 0 ? 0 : 1];
  }
  return static_cast<SLevelLeaf*>(item);
}

// The result is a static buffer shared by all levels and overwritten by the next call.
uint8_t* CModelBsp::mfClusterPVS(int cluster)
{
  return ClusterRow(*this, cluster, 0, gVisRow);
}

uint8_t* CModelBsp::mfClusterPHS(int cluster)
{
  return ClusterRow(*this, cluster, 1, gHearRow);
}

void CModelBsp::mfMarkLeaves(const uint8_t* row, const uint8_t* areaMask, int frame)
{
  if (!mpVis || !row)
  {
    for (int i = 0; i < mNodes.Num(); i++)
      mNodes[i].mnVisFrame = frame;
    for (int i = 0; i < mLeaves.Num(); i++)
      mLeaves[i].mnVisFrame = frame;
    return;
  }
  for (int i = 0; i < mLeaves.Num(); i++)
  {
    SLevelLeaf& leaf = mLeaves[i];
    const int c = leaf.mnCluster;
    // Cluster 13 is bit 5 of byte 1. Leaves with a negative cluster are never marked here.
    if (c < 0 || !(row[c >> 3] & (1 << (c & 7))))
      continue;
    // A leaf with a negative area skips the area test.
    if (areaMask && leaf.mnArea >= 0 && !(areaMask[leaf.mnArea >> 3] & (1 << (leaf.mnArea & 7))))
      continue;
    MarkUp(&leaf, frame);
  }
}
