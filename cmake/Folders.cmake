# Folder conventions: a library is every .cpp below a source folder; a test binary is every .cpp in
# one tests/ folder. New files are picked up on the next build (CONFIGURE_DEPENDS).

function(zs_folder_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    # An empty layer still links: it contributes nothing yet.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# zs_folder_test(<tests folder relative to tests/> LIBS <libs...>)
function(zs_folder_test folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${folder}")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zs_testsupport GTest::gtest_main GTest::gmock)
  # The data and generated-asset folders are compiled into the engine (ZS_DEFAULT_*_DIR), and the
  # Makefile gives the test run its sound and display environment, so no per-test environment is needed.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endfunction()
