// Layout checks for records shared with the host. The byte offsets are
// those of the 32-bit target the host was built for; on 64-bit targets the
// same declarations widen their pointers, so the checks apply only there.
#pragma once

#include <cstddef>

#define TAVRO_CONTRACT_OFFSET(type, field, offset)                                   \
  static_assert(sizeof(void*) != 4 || offsetof(type, field) == (offset),             \
                #type "::" #field " must sit at byte " #offset)

#define TAVRO_CONTRACT_SIZE(type, size) \
  static_assert(sizeof(void*) != 4 || sizeof(type) == (size), #type " must be " #size " bytes")
