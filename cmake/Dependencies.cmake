# Libraries from the system on Linux; on Windows zlib comes from Debian's mingw
# package and libpng/libjpeg from our cross-build prefix (scripts/mingw-deps.sh).
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
  set(TAVRO_MINGW_PREFIX "${CMAKE_SOURCE_DIR}/build/mingw-deps/${CMAKE_SYSTEM_PROCESSOR}" CACHE PATH
      "Prefix of the cross-built libpng and libjpeg")
  list(PREPEND CMAKE_FIND_ROOT_PATH "${TAVRO_MINGW_PREFIX}")
  list(PREPEND CMAKE_PREFIX_PATH "${TAVRO_MINGW_PREFIX}")
  # GoogleTest from Debian's sources, built for this target.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
  find_package(SDL2 REQUIRED)
  find_package(benchmark QUIET)
endif()
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Threads)
