// The kinds of model records the registry makes from a name, and what they
// share: a host block under the class's tag, destroyed through slot 1.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "RenderDll/Common/Models/Model.h"
#include "RenderDll/Common/Package/HostServices.h"

// Zero-filled model records from the host allocator, tagged by class.
template <class T>
class TModelAlloc : public CModel
{
public:
  static void* operator new(size_t size) { return ModelAllocBlock(size, T::kAllocTag); }
  static void operator delete(void* block) { HostFree(block); }

  CModel* mfDestroy(int deleteFlag) override
  {
    T* self = static_cast<T*>(this);
    self->~T();
    if (deleteFlag)
      T::operator delete(self);
    return self;
  }

  static void* ModelAllocBlock(size_t size, const char* tag)
  {
    void* block = HostAlloc(size, tag);
    if (!block)
      HostFatal("CModel: out of memory for '%s'\n", tag);
    return memset(block, 0, size);
  }
};

// Index 0 of the registry.
class CModelNull final : public TModelAlloc<CModelNull>
{
public:
  static constexpr const char* kAllocTag = "new CModelNull";
};

// An inline model of the level ("*n"); valid once looked up.
class CModelSub final : public TModelAlloc<CModelSub>
{
public:
  static constexpr const char* kAllocTag = "new CModelSub";
  // Queues the faces of the current world's sub-model n for the current
  // object (a door, a lift), when its box can be seen.
  void mfOcclude() override;
};

// The null model named "NULL model".
CModel* ModelCreateNull();
// A record of the kind the name gives ("*" sub-model, ".tlv", ".tmd",
// ".tmm" ignoring case), or null.
CModel* ModelCreateForName(const char* name);
// Gives the record the next number and appends it to the registry.
void ModelAppend(CModel* model);
// The warning for a record of that kind that could not be loaded.
const char* ModelMissingMessage(int kind);
