// The declaration readers, one per statement of the effector body.
#pragma once

#include "RenderDll/Common/Effectors/EfDeclare.h"
#include "RenderDll/Common/Effectors/EfInternal.h"
#include "RenderDll/Common/Parser/Script.h"

void EfCompileLightStyle(CEffector* ef, int number, char* block);
void EfCompileOrient(CEffector* ef, int number, char* block);
void EfCompileMaterial(CEffector* ef, const char* name, char* block);
void EfCompileDeclareLightMaterial(CEffector* ef, const char* name, char* block);
void EfCompileSideMaterial(CEffector* ef, const char* name, SSideMaterial* side, char* block);
void EfCompileSunFlares(CEffector* ef, const char* name, char* block);
void EfCompileCurFlare(CEffector* ef, const char* name);
void EfClEfCompileFlareProp(CEffector* ef, char* block);
void EfClEfCompile(CEffector* ef, const char* kind, char* block);
void EfClEfCompileParticleSpray(CEffector* ef, char* block);
void EfClEfCompileTree(CEffector* ef, char* block);
// The effector of class `efClass` a client-effect statement of `owner`
// names (compiled on first use), or null when the chain of client effects
// naming each other runs too deep; `stage` names the statement in the
// message.
CEffector* EfNamedByClientEffect(CEffector* owner, const char* name, int efClass, const char* stage);
void EfFreeFlareGroups();
