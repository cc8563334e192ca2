/*
 * Builds the tree tables unless an earlier object or other code already has.
 */
#include "RenderDll/Common/Package/ProcTreeInit.h"
#include "RenderDll/Common/rendelements/ProcTree/ProcTree.h"

bool CProcTreeInit::mbDone;

CProcTreeInit::CProcTreeInit()
{
  if (mbDone)
    return;
  mbDone = true;
  if (!TreeTablesBuilt())
    TreeBuildTables();
}
