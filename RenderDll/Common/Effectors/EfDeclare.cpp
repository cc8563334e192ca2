// The statements of an effector body that declare, handed over by the
// compiler once it has checked their names.
#include "RenderDll/Common/Effectors/EfDeclareInternal.h"
#include "RenderDll/Common/Effectors/EfKeywords.h"
#include "RenderDll/Common/ProcTextures/TexProcs.h"

// Sends each declaring statement to its reader, turning numbers from text on the way, and empties
// the lists those readers fill when the renderer ends.
void EfDeclareStatement(CEffector* ef, int keyword, char* name, char* data)
{
  switch (keyword)
  {
    case eBK_Flare: EfClEfCompileFlareProp(ef, data); break;
    // A SunFlares statement without a name is ignored without a message, since its group could not
    // be found again.
    case eBK_SunFlares:
      if (EfHasText(name))
        EfCompileSunFlares(ef, name, data);
      break;
    case eBK_CurFlare: EfCompileCurFlare(ef, data); break;
    case eBK_ClientEffect: EfClEfCompile(ef, name, data); break;
    case eBK_Orient: EfCompileOrient(ef, ScrGetInt(name), data); break;
    case eBK_LightStyle: EfCompileLightStyle(ef, ScrGetInt(name), data); break;
    case eBK_DeclareMaterial: EfCompileMaterial(ef, name, data); break;
    case eBK_DeclareLightMaterial: EfCompileDeclareLightMaterial(ef, name, data); break;
    case eBK_TexProcedure: TexProcDeclare(ef->mName, name, data); break;
    default: break;
  }
}

void EfFreeDeclarations()
{
  EfFreeFlareGroups();
  // The list holds pointers to separate blocks, so each record is freed before the list. Effectors
  // must not use their mpLightMaterial afterwards.
  for (int i = 0; i < gLightMaterials.Num(); i++)
    HostFree(gLightMaterials[i]);
  gLightMaterials.Free();
  gnOrients = 0;
}
