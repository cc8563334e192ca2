// The steps of the plug-in's one export, shared by both back-ends; each
// back-end says what differs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Shared/Interface/PackageInterface.h"

class CRender3D;

struct SBackEnd
{
  const char* mszAllocTag;                     // "new " and the renderer class
  size_t mnRendererSize;
  CRender3D* (*mfnConstruct)(void* block, int32_t a, int32_t b);
  int mnRendererKind;
  int mbColorsBGR;
  void* (*mfnCreateLightUploader)();
  void (*mfnFreeLightUploader)(void* uploader);
};

CRender3D* PackageConstruct(int32_t a, int32_t b, SPackageInterface* table, const SBackEnd& backEnd);

// The lightmap uploader and the tree-table initialiser the export created;
// both live as long as the renderer made with them.
extern void* gpLightUploader;
class CProcTreeInit;
extern CProcTreeInit* gpProcTreeInit;

// Deletes both (the renderer's end).
void PackageRelease();
