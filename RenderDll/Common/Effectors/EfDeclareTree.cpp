// The Tree block of a ClientEffect: the parameters a tree is grown from.
// Every statement marks the tree for a rebuild; it is built at the block's
// end.
#include <cmath>

#include "RenderDll/Common/Effectors/EfDeclareInternal.h"
#include "RenderDll/Common/Renderer/RenderRandom.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"

namespace
{
// Creates a procedural tree for an effector, fills in its growth parameters from a script block
// and builds it. EfClEfCompileTree sets up the tree and attaches it to the effector, and
// TreeStatement then applies one statement at a time. Values that must stay in a range are limited
// on the way in, and effectors that are not found or not named become the default one. The build
// comes last, when all parameters are in place.
enum ETreeKw
{
  eTK_EfBark = 1, eTK_EfLeaves, eTK_LeafSize, eTK_BranchSize, eTK_Fullness, eTK_Depth, eTK_Spread, eTK_Balance,
  eTK_Twist, eTK_Scale, eTK_Character, eTK_TreeDepth
};
// Must stay in the order of ETreeKw: the warning in TreeStatement finds a keyword's name at its
// number minus one.
const SScrKeyword gTreeKeywords[] = {
    {eTK_EfBark, "EfBark"},         {eTK_EfLeaves, "EfLeaves"},   {eTK_LeafSize, "LeafSize"},
    {eTK_BranchSize, "BranchSize"}, {eTK_Fullness, "Fullness"},   {eTK_Depth, "Depth"},
    {eTK_Spread, "Spread"},         {eTK_Balance, "Balance"},     {eTK_Twist, "Twist"},
    {eTK_Scale, "Scale"},           {eTK_Character, "Character"}, {eTK_TreeDepth, "TreeDepth"},
    {0, nullptr}};

// The run-time library's draw scaled to 0-9.
int RandomCharacter()
{
  // The conversion cuts off the fraction: a draw of 3276 gives 0, 3277 gives 1 and 32767 gives 9.
  return int(RenderRand() * (1.0 / 3276.8));
}

CEffector* TreeEffector(CEffector* owner, const char* name, int efClass)
{
  CEffector* ef = EfNamedByClientEffect(owner, name, efClass, "Tree");
  // Falls back to the default effector when the lookup yields null, so a failed name still sets
  // the tree's pointer.
  return ef ? ef : gpDefaultEffector;
}

// Balance shares the spread between the two children and sets their
// sizes through square roots of it and of one minus it: outside 0..1 one
// of them has no root.
float CheckedBalance(const CEffector* ef, float balance)
{
  // Both ends are allowed. Outside them, 1.5 becomes 1 and -0.2 becomes 0; NaN fails both
  // comparisons and also ends as 0.
  if (balance >= 0.0f && balance <= 1.0f)
    return balance;
  const float clamped = balance > 1.0f ? 1.0f : 0.0f;
  HostLog(eLogWarning, "Balance %g outside 0..1 in Tree of Effector '%s' (use %g)\n", double(balance), ef->mName,
          double(clamped));
  return clamped;
}

int ClampedDepth(int depth)
{
  return depth < kTreeDepthMin ? kTreeDepthMin : (depth > kTreeDepthMax ? kTreeDepthMax : depth);
}

void TreeStatement(CEffector* ef, CProcTree* tree, int keyword, char* name, char* data)
{
  char* word = EfArg(name, data);
  // Without an argument the statement changes nothing: the field keeps its value and the tree is
  // not marked.
  if (!word)
  {
    HostLog(eLogWarning, "missing %s argument for Tree in Effector '%s'\n", gTreeKeywords[keyword - 1].mName,
            ef->mName);
    return;
  }
  tree->mbDirty = 1;
  switch (keyword)
  {
    case eTK_EfBark: tree->mpBarkEf = TreeEffector(ef, word, eEfBark); break;
    case eTK_EfLeaves: tree->mpLeavesEf = TreeEffector(ef, word, eEfLeaves); break;
    case eTK_LeafSize: tree->mfLeafSize = ScrGetFloat(word); break;
    case eTK_BranchSize: tree->mfBranchSize = ScrGetFloat(word); break;
    case eTK_Fullness: tree->mfFullness = ScrGetFloat(word); break;
    // Depth is stored as a size threshold, converted by TreeSizeThreshold. It does not touch
    // mnTreeDepth, which TreeDepth sets.
    case eTK_Depth: tree->mfSizeThreshold = TreeSizeThreshold(ScrGetFloat(word)); break;
    case eTK_Spread: tree->mfSpread = ScrGetFloat(word); break;
    case eTK_Balance: tree->mfBalance = CheckedBalance(ef, ScrGetFloat(word)); break;
    case eTK_Twist: tree->mfTwist = ScrGetFloat(word); break;
    case eTK_Scale: tree->mfScale = ScrGetFloat(word); break;
    case eTK_Character: tree->mnCharacter = ScrGetInt(word); break;
    case eTK_TreeDepth: tree->mnTreeDepth = ClampedDepth(ScrGetInt(word)); break;
  }
}
}  // namespace

void EfClEfCompileTree(CEffector* ef, char* block)
{
  CProcTree* tree = new CProcTree;
  tree->mszOwner = ef->mName;
  // Drawn before the block is read, so a Character statement overrides it and a tree without one
  // gets a random character.
  tree->mnCharacter = RandomCharacter();
  // Releases the effector's earlier client effect before its pointer is overwritten with the new
  // tree.
  EfFreeClientEffect(ef);
  ef->mpClientEffect = tree;
  char *name, *data;
  int keyword;
  while (block && (keyword = ScrNextStatement(&block, gTreeKeywords, &name, &data)) > 0)
    TreeStatement(ef, tree, keyword, name, data);
  // Covers blocks that never named a bark; the leaves below get the same treatment. Both pointers
  // have to be settled before the build.
  if (!tree->mpBarkEf)
    tree->mpBarkEf = gpDefaultEffector;
  if (!tree->mpLeavesEf)
    tree->mpLeavesEf = gpDefaultEffector;
  // Set again here because a null or empty block runs no statement that would mark the tree, and
  // it still has to be built from its starting values.
  tree->mbDirty = 1;
  tree->mfUpdate();
}
