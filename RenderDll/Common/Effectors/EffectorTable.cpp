#include "RenderDll/Common/Effectors/EffectorTable.h"

CEffector** gpEffectors;
int gnEffectors;
