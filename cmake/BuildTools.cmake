# How the tree is compiled and linked: the compiler cache, the linker, the precompiled headers (the
# test framework's for the test executables, the standard library's for the static libraries) and the
# unity batches. Each can be turned off to check that the build does not lean on it.

# GoogleTest and Google Mock are over half of a test batch's parsing (6 of 9 s of a 24 s compile): read
# once per tree from clang's precompiled header, a test batch compiles in two thirds of the time.
option(MUV_PRECOMPILED_HEADERS "Precompile the test framework's and the standard library's headers" ON)
option(MUV_UNITY_BUILD "Compile libraries and test programs in batches (unity build)" ON)
set(MUV_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
option(MUV_USE_LLD "Link with lld when the compiler accepts it (far quicker than ld.bfd)" ON)

find_program(CCACHE_PROGRAM ccache)
find_program(ENV_PROGRAM env)
if(CCACHE_PROGRAM AND ENV_PROGRAM)
  # Depend mode takes the included files from the compiler's dependency file instead of running the
  # preprocessor a second time on each miss: a build from an empty cache costs what one without ccache
  # does. Compiles that use a precompiled header only hit the cache when ccache may skip checking the
  # header's macros and time macros; the header holds outside libraries only. env, not cmake -E env,
  # which costs a tenth of a second of CPU per compile.
  set(launcher ${ENV_PROGRAM} CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

if(MUV_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld MUV_HAVE_LLD)
  if(MUV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The one precompiled header every test executable shares (REUSE_FROM): only the test framework, which
# every test batch includes first, so it hides no missing include of our own. Its owner is a tiny
# executable so that it is compiled with the same flags (-fPIE) as the tests that reuse it; its source
# lies in a folder of tests, so that the layering check reads it as test support.
function(_muv_use_test_precompiled_header target)
  if(NOT MUV_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT TARGET MUVTestPrecompiledHeader)
    add_executable(MUVTestPrecompiledHeader ${PROJECT_SOURCE_DIR}/cmake/Tests/TestPrecompiledHeader.cpp)
    target_compile_options(MUVTestPrecompiledHeader PRIVATE ${MUV_WARNINGS})
    target_link_libraries(MUVTestPrecompiledHeader PRIVATE GTest::gmock)
    target_precompile_headers(MUVTestPrecompiledHeader PRIVATE <gmock/gmock.h>)
  endif()
  # A header that cannot be used (other flags) is read as text instead; CMake adds -Winvalid-pch to
  # say so.
  target_precompile_headers(${target} REUSE_FROM MUVTestPrecompiledHeader)
endfunction()

# The standard library's most used headers, precompiled for each static library of three batches or
# more: a quarter of a library batch's compile at -O0 was parsing them again, and the header costs about
# one batch's share. Only the standard library, so it hides no missing include of our own nor another
# module's. Each library precompiles its own, with its own flags (-pthread from a package among them,
# which a shared header would have to match). Called once every folder is read; a library that
# precompiles headers of its own keeps them.
function(muv_precompile_standard_headers)
  if(NOT MUV_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers algorithm array atomic chrono cmath cstddef cstdint cstring filesystem functional limits
    map memory mutex optional sstream string string_view utility vector)
  list(TRANSFORM headers REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:<\\1>>")
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(own ${target} PRECOMPILE_HEADERS)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(NOT type STREQUAL "STATIC_LIBRARY" OR own OR reused)
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.cpp$")
      list(LENGTH sources units)
      get_target_property(unity ${target} UNITY_BUILD)
      if(unity)
        math(EXPR units "(${units} + ${MUV_UNITY_BATCH_SIZE} - 1) / ${MUV_UNITY_BATCH_SIZE}")
      endif()
      if(units GREATER_EQUAL 3)
        target_precompile_headers(${target} PRIVATE ${headers})
      endif()
    endforeach()
  endwhile()
endfunction()

# Half of a file's compile is parsing the same standard and project headers again; a batch parses them
# once and emits each shared template once. Test files gain most: each parses GoogleTest and the headers
# of the module under test. A file whose file-local helpers clash with a neighbour's in its batch is
# named in muv_compile_alone (cmake/Modules.cmake).
if(MUV_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${MUV_UNITY_BATCH_SIZE})
endif()
