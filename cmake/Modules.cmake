# Helpers that add the project's libraries, their tests and their resource bundles.
# Sources are globbed so that adding a file needs no edit here; every glob passes ${MUV_GLOB_CHECK}
# (CONFIGURE_DEPENDS), which makes each build look for new files. The run command's tree turns that
# off and reconfigures itself when the list of files changes (scripts/common.sh): the check costs a
# second of a busy machine at every start.
option(MUV_CHECK_GLOBS "Look for added and removed source files at every build" ON)
if(MUV_CHECK_GLOBS)
  set(MUV_GLOB_CHECK CONFIGURE_DEPENDS)
else()
  set(MUV_GLOB_CHECK)
endif()

set(MUV_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
# On in the shipping tree (scripts/common.sh), which the test command compiles as well.
option(MUV_WARNINGS_AS_ERRORS "Treat the project's own warnings as errors" OFF)
if(MUV_WARNINGS_AS_ERRORS)
  list(APPEND MUV_WARNINGS -Werror)
endif()

function(_muv_glob out)
  file(GLOB_RECURSE files ${MUV_GLOB_CHECK} ${ARGN})
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Test support, as a path from the root with a leading slash matches it: Platform/Testing, a module's
# Sources/<Module>/Testing and every folder of tests (Tests/, RealInputTests/, <Module>Tests/). A
# Testing folder is only ever one of those two places (MUV_TESTING_FOLDERS). Every shipping target
# takes its sources through muv_shipping_sources, which leaves test support out; scripts/check-includes
# reads both expressions from this cache and refuses a Testing folder anywhere else and a shipping
# target that compiles, includes or links test support.
set(MUV_TEST_SUPPORT "/(Testing|[A-Za-z0-9_]*Tests)/" CACHE INTERNAL "Test support and tests (a path from the root)")
set(MUV_TESTING_FOLDERS "^/(Platform/Testing|Packages/[^/]+/Sources/[^/]+/Testing)/" CACHE INTERNAL
  "The Testing folders (a path from the root)")

# muv_shipping_sources(<out> <globs...>): the files the globs find below them, test support left out.
function(muv_shipping_sources out)
  _muv_glob(files ${ARGN})
  set(kept)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${file})
    if(NOT "/${relative}" MATCHES "${MUV_TEST_SUPPORT}")
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Each test program is a CTest test of its own, named <program> and labelled Program, that runs all
# its cases in one process: the full run (scripts/test) picks these and the scripts' tests, and so
# starts each sanitized program once. Each case is also a CTest test of its own, named
# <program>.<Suite>.<Case> and labelled Case, so that `ctest -R` finds one case and runs it alone.
# The cases are listed by running the program once after it links; the settings every test needs
# (sanitizer options and leak suppressions, the offscreen platform) are compiled into the program
# (Platform/Testing/TestEnvironment.cpp), so the program runs the same in both forms and when started
# by hand. Both forms' CTest properties are kept on the program's target (muv_test_properties) and
# written for CTest once every folder is read.
include(GoogleTest)

# Ends a case that hangs; the longest cases take seconds, a real-input case about ten on a loaded
# machine.
set(MUV_TEST_CASE_TIMEOUT 120)
# Ends a whole program that hangs. A program's budget keeps three times what it takes on two processors
# each half taken by another program, beside the builds of a shared machine: a program that takes more
# than a minute there names its own (muv_test_properties PROGRAM_TIMEOUT), with its reading.
set(MUV_TEST_PROGRAM_TIMEOUT 180)

# muv_test_properties(<program> [LABELS labels...] [COST n] [PROGRAM_COST n] [TIMEOUT seconds]
#                     [PROGRAM_TIMEOUT seconds])
# CTest properties of a test program's tests: labels are added to both forms; COST and TIMEOUT
# replace those of each case, PROGRAM_COST and PROGRAM_TIMEOUT those of the whole program (its COST
# is its usual length in seconds, so that the longest start first in a tree without timings).
function(muv_test_properties name)
  cmake_parse_arguments(ARG "" "COST;PROGRAM_COST;TIMEOUT;PROGRAM_TIMEOUT" "LABELS" ${ARGN})
  if(NOT TARGET ${name})
    return()
  endif()
  if(ARG_LABELS)
    set_property(TARGET ${name} APPEND PROPERTY MUV_TEST_LABELS ${ARG_LABELS})
  endif()
  foreach(property COST PROGRAM_COST TIMEOUT PROGRAM_TIMEOUT)
    if(DEFINED ARG_${property})
      set_property(TARGET ${name} PROPERTY MUV_TEST_${property} ${ARG_${property}})
    endif()
  endforeach()
endfunction()

# Registers the test program `name` with CTest, whole and case by case, labelled `label` and with the
# program's name.
function(_muv_register_test_cases name label)
  set_target_properties(${name} PROPERTIES MUV_TEST_LABELS "${name};${label}" MUV_TEST_COST 0
    MUV_TEST_TIMEOUT ${MUV_TEST_CASE_TIMEOUT} MUV_TEST_PROGRAM_COST 10
    MUV_TEST_PROGRAM_TIMEOUT ${MUV_TEST_PROGRAM_TIMEOUT})
  set(property "$<TARGET_PROPERTY:${name},MUV_TEST_")
  # Run where the discovered cases run; a skipped case leaves the program passed, not skipped.
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES LABELS "${property}LABELS>;Program"
    COST ${property}PROGRAM_COST> TIMEOUT ${property}PROGRAM_TIMEOUT>)
  # Listing the cases starts a sanitized program, which a loaded machine can make slow.
  gtest_discover_tests(${name} TEST_PREFIX ${name}. DISCOVERY_TIMEOUT 120 TEST_LIST ${name}_CASES)
  # Read by CTest after the cases' file (above): properties whose values are lists, which the
  # discovery's own PROPERTIES cannot carry.
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(GENERATE OUTPUT ${file} CONTENT "if(DEFINED ${name}_CASES)
  set_tests_properties(\${${name}_CASES} PROPERTIES LABELS [==[${property}LABELS>;Case]==]
    COST ${property}COST> TIMEOUT ${property}TIMEOUT>)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# Makes the test executable `name` from the .cpp files under `dir`, its main function from the library
# `main`, linked with the targets that follow, and registers its cases with CTest. Sets `created` to
# whether it did: nothing is made without sources, nor in the ThreadSanitizer tree for a program it
# leaves out. Only the files that match _MUV_ONLY, where it is set, and none that match _MUV_EXCLUDE
# (a list of expressions) are taken: a folder's tests split into programs by file. The files are
# compiled in batches, as the libraries' are; a file whose file-local helpers clash with a neighbour's
# is named in muv_compile_alone.
function(_muv_test_target created name dir main label)
  set(${created} FALSE PARENT_SCOPE)
  if(MUV_SANITIZE_THREAD AND NOT name IN_LIST MUV_THREAD_SANITIZED_TESTS)
    return()
  endif()
  _muv_glob(sources ${dir}/*.cpp)
  if(_MUV_ONLY)
    list(FILTER sources INCLUDE REGEX "${_MUV_ONLY}")
  endif()
  foreach(exclude ${_MUV_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${exclude}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # The test framework is read first in each batch, before any file's using-directives can make its
  # own names ambiguous.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <gmock/gmock.h>")
  target_compile_options(${name} PRIVATE ${MUV_WARNINGS})
  set(environment PlatformTestEnvironment)
  if(_MUV_WEB_TESTS)
    set(environment PlatformWebTestEnvironment)
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN} ${main} ${environment} PlatformTesting GTest::gmock)
  # Qt's targets compile with -fPIC, which the shared header was not built with.
  if(NOT ARGN MATCHES "(^|;)Qt6::")
    _muv_use_test_precompiled_header(${name})
  endif()
  _muv_register_test_cases(${name} ${label})
  set(${created} TRUE PARENT_SCOPE)
endfunction()

# Adds a test executable from the .cpp files under `dir`, labelled `label`.
function(_muv_add_test_executable name dir label)
  if(NOT MUV_BUILD_TESTS)
    return()
  endif()
  _muv_test_target(created ${name} ${dir} PlatformTestMain ${label} ${ARGN})
  if(NOT created)
    return()
  endif()
  if(MUV_SANITIZE_THREAD)
    muv_test_properties(${name} LABELS ThreadSanitizer)
  endif()
endfunction()

# Test executables of the web views: they run the browser engine, which needs its sandbox off when
# the tests run as root (the test main sees to that), no GPU, and two AddressSanitizer checks off
# that the engine's own allocator trips (sized and mismatched deletes inside Chromium); its
# environment (Platform/Testing) sets the last two.
function(_muv_add_web_test_executable name dir label)
  set(_MUV_WEB_TESTS ON)
  _muv_add_test_executable(${name} ${dir} ${label} ${ARGN})
  # COST: the engine's start is slow; these start before the quick suites in a tree without timings.
  # Run whole, a minute on a busy machine.
  muv_test_properties(${name} COST 15 PROGRAM_COST 50 PROGRAM_TIMEOUT 300)
endfunction()

# muv_add_real_input_tests(<name> <dir> <label> [FILES regex] [EXCLUDE regex] [deps...])
# A test executable from the .cpp files under `dir` whose tests send real pointer and key events
# (XTest) to real windows on a private X server (Xvfb) that its main starts; each test skips with a
# message where Xvfb cannot start. Labelled `label` and RealInput. FILES takes only the files whose
# paths match, EXCLUDE leaves out those that do: one folder's tests made into several programs, each
# with its own server, that run side by side and each end well within their time.
function(muv_add_real_input_tests name dir label)
  if(NOT MUV_REAL_INPUT)
    return()
  endif()
  cmake_parse_arguments(ARG "" "FILES;EXCLUDE" "" ${ARGN})
  set(_MUV_ONLY ${ARG_FILES})
  set(_MUV_EXCLUDE ${ARG_EXCLUDE})
  _muv_test_target(created ${name} ${dir} PlatformRealInput ${label} ${ARG_UNPARSED_ARGUMENTS})
  if(NOT created)
    return()
  endif()
  muv_test_properties(${name} LABELS RealInput COST 10 PROGRAM_COST 20)
endfunction()

# platform_add_library(<Folder> [EXCLUDE regex] [TESTS_APART <Part> regex] [DEPS targets...])
# Target Platform<Folder> from Platform/<Folder>, its tests from Platform/<Folder>/Tests; sources
# and tests matching EXCLUDE are left to a target of their own. The tests matching TESTS_APART's
# expression make a program of their own, Platform<Folder><Part>Tests, run beside the rest: a program
# that would take most of its time limit on shared processors is split by file.
function(platform_add_library folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;TESTS_APART" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/Platform/${folder})
  muv_shipping_sources(sources ${dir}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(_MUV_EXCLUDE ${ARG_EXCLUDE})
  set(target Platform${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${MUV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  if(ARG_TESTS_APART)
    list(GET ARG_TESTS_APART 0 part)
    list(GET ARG_TESTS_APART 1 apart)
    set(_MUV_ONLY ${apart})
    _muv_add_test_executable(${target}${part}Tests ${dir}/Tests ${target} ${target})
    unset(_MUV_ONLY)
    list(APPEND _MUV_EXCLUDE ${apart})
  endif()
  _muv_add_test_executable(${target}Tests ${dir}/Tests ${target} ${target})
endfunction()

# A library's or module's DEPS, kept where the layering check (scripts/check-includes) reads them: it
# holds the module's links to them and its includes to what they reach.
function(_muv_keep_deps name deps)
  set(MUV_DEPS_${name} "${deps}" CACHE INTERNAL "The DEPS of ${name}")
endfunction()

# library_add(<Name> [DEPS targets...]): a general facility under Libraries/<Name>.
function(library_add name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/Libraries/${name})
  muv_shipping_sources(sources ${dir}/Sources/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${dir}/Sources)
  target_compile_options(${name} PRIVATE ${MUV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  _muv_keep_deps(${name} "${ARG_DEPS}")
  _muv_add_test_executable(${name}Tests ${dir}/Tests ${name} ${name})
endfunction()

# muv_add_module(<Module> [EXCLUDE regex] [DEPS targets...])
# Library <Module> from Packages/<Module>/Sources/<Module>; headers are included as
# "<Module>/...". Tests from Packages/<Module>/Tests/<Module>Tests, labelled <Module>.
# A Resources folder becomes the bundle <Module>_<Module>.bundle in the build tree. Sources
# matching EXCLUDE are left to a target of their own (the module's web views).
# The module's test support, Sources/<Module>/Testing, is the library <Module>Testing, made only with
# the tests and linked by them: the shipping library holds none of it.
function(muv_add_module name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/Packages/${name})
  muv_shipping_sources(sources ${dir}/Sources/${name}/*.cpp)
  _muv_glob(testing ${dir}/Sources/${name}/Testing/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    list(FILTER testing EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${dir}/Sources)
  target_compile_options(${name} PRIVATE ${MUV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  _muv_keep_deps(${name} "${ARG_DEPS}")
  if(EXISTS ${dir}/Resources)
    muv_add_resource_bundle(${name} ${dir}/Resources)
  endif()
  set(support)
  if(testing AND MUV_BUILD_TESTS)
    add_library(${name}Testing STATIC ${testing})
    target_compile_options(${name}Testing PRIVATE ${MUV_WARNINGS})
    target_link_libraries(${name}Testing PUBLIC ${name})
    set(support ${name}Testing)
  endif()
  _muv_add_test_executable(${name}Tests ${dir}/Tests/${name}Tests ${name} ${name} ${support})
endfunction()

# Copies a module's resources into ${CMAKE_BINARY_DIR}/Resources/<Module>_<Module>.bundle,
# the place the bundle lookup finds next to the module's code in the build tree. One copy of the
# folder for the bundle, not one command per file: each command starts a cmake process, and the
# hundreds of resource files cost a minute of CPU that way.
function(muv_add_resource_bundle name resources)
  set(bundle ${CMAKE_BINARY_DIR}/Resources/${name}_${name}.bundle)
  _muv_glob(files ${resources}/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}_bundle.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${resources} ${bundle}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} VERBATIM)
  add_custom_target(${name}_bundle ALL DEPENDS ${stamp})
  add_dependencies(${name} ${name}_bundle)
  target_compile_definitions(${name} PRIVATE MUV_RESOURCE_ROOT="${CMAKE_BINARY_DIR}/Resources")
endfunction()

# muv_compile_alone(<files...>): files (relative to the calling folder) that the unity build compiles
# on their own, because their file-local helpers share names with a neighbour's in the same batch.
function(muv_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
