add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports std::string's own inlined copies as overlapping at -O3
  # (a known false positive of that release).
  add_compile_options(-Wno-format-truncation -Wno-restrict)
endif()
