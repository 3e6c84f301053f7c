# arena_layer(NAME DIRS <dir>... [EXCLUDE <regex>] LINKS <link args>): one
# shared library from every .cpp under the DIRS. A layer with no sources yet
# is an interface target, so folders can fill in without touching the build.
function(arena_layer name)
  cmake_parse_arguments(L "" "EXCLUDE" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(sources)
    add_library(${name} SHARED ${sources})
    # Shared layers run every static registration of their components, and
    # --no-undefined makes a call into a higher layer a link error.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} ${L_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    list(TRANSFORM L_LINKS REPLACE "^(PUBLIC|PRIVATE)$" "INTERFACE")
    target_link_libraries(${name} ${L_LINKS})
  endif()
endfunction()

# arena_test_suite(NAME DIR <libs>): one GoogleTest binary from every .cpp
# under tests/DIR, registered with CTest test by test. The CTest names are
# GoogleTest's own (a parameter's name from the suite's name generator, or
# its index), never a printout of the parameter, which may hold addresses:
# names stay the same from run to run, so `ctest -R` and CI history work.
function(arena_test_suite name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ARENA_TEST_SUPPORT_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ARENA_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()
