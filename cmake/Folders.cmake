# Folder conventions: a library is every .cpp below a source folder; a test binary is every .cpp below
# the tests/ folders of one layer. New files are picked up on the next build (CONFIGURE_DEPENDS).
#
# Nothing puts the source root on an include path. Each folder gets an include root of its own in
# the build tree, include/<key>/<folder>, a link to the source folder, so "platform/core/World.h"
# resolves for a target only when it holds or links platform/core: an include of a folder above
# fails to compile.

# zs_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <folder or file, relative to the source root>)
function(zs_include_root target visibility path)
  string(REPLACE "/" "_" key "${path}")
  set(root "${CMAKE_BINARY_DIR}/include/${key}")
  set(link "${root}/${path}")
  set(wanted "${CMAKE_SOURCE_DIR}/${path}")
  set(current "")
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" current)
  endif()
  if(NOT current STREQUAL wanted)
    # A build tree configured from another checkout points at that one: point it here.
    file(REMOVE "${link}")
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${wanted}" "${link}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${visibility} "${root}")
endfunction()

# zs_folder_library(<target> <folder>): every .cpp below the folder, the folder's include root public.
function(zs_folder_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    # An empty layer still links: it contributes nothing yet.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  zs_include_root(${name} PUBLIC ${folder})
endfunction()

# zs_platform_folder(<folder> [PUBLIC|PRIVATE <libs>...]): zs_<folder> from platform/<folder>,
# linking the layers below it.
function(zs_platform_folder folder)
  zs_folder_library(zs_${folder} platform/${folder})
  if(ARGN)
    target_link_libraries(zs_${folder} ${ARGN})
  endif()
endfunction()

# zs_layer_test(<target> FOLDERS <tests folders relative to tests/...> LIBS <libs...>): one test binary
# for a whole layer, every .cpp below each folder. A binary per layer instead of per folder links the
# engine's static libraries a few times instead of two dozen; ctest still sees each test by its own
# name (one process per test, as before), so nothing a test sets up leaks into another.
function(zs_layer_test target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LIBS" ${ARGN})
  set(sources "")
  foreach(folder ${ARG_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zs_testsupport GTest::gtest_main GTest::gmock)
  # The support library's precompiled header (tests/CMakeLists.txt).
  target_precompile_headers(${target} REUSE_FROM zs_testsupport)
  # The data and generated-asset folders are compiled into the engine (ZS_DEFAULT_*_DIR), and the
  # Makefile gives the test run its sound and display environment, so no per-test environment is needed.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endfunction()
