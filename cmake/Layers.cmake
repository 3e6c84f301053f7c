# arena_layer(NAME DIRS <dir>... [EXCLUDE <regex>] LINKS <link args>): one
# shared library from every .cpp under the DIRS, compiled once into the
# object library NAME_objects. Tests and benchmarks link the shared layers;
# the shipped program links the object files of every layer itself (see
# arena_program). A layer with no sources yet is an interface target, so
# folders can fill in without touching the build.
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
  # The object files see the layers below through their object libraries,
  # so a program linking objects never also loads a shared layer.
  set(object_links ${L_LINKS})
  list(TRANSFORM object_links REPLACE "^(arena_[a-z]+)$" "\\1_objects")
  if(sources)
    add_library(${name}_objects OBJECT ${sources})
    set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # Nothing interposes our own functions at load time, so calls inside a
    # layer may be inlined and bound directly rather than through the
    # symbol table that position-independent code otherwise goes through.
    target_compile_options(${name}_objects PRIVATE -fno-semantic-interposition)
    target_include_directories(${name}_objects PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name}_objects ${object_links})
    add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
    # Shared layers run every static registration of their components, and
    # --no-undefined makes a call into a higher layer a link error.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} ${L_LINKS})
  else()
    foreach(target ${name} ${name}_objects)
      add_library(${target} INTERFACE)
      target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    endforeach()
    list(TRANSFORM L_LINKS REPLACE "^(PUBLIC|PRIVATE)$" "INTERFACE")
    list(TRANSFORM object_links REPLACE "^(PUBLIC|PRIVATE)$" "INTERFACE")
    target_link_libraries(${name} ${L_LINKS})
    target_link_libraries(${name}_objects ${object_links})
  endif()
endfunction()

# arena_program(NAME SOURCES <src>... LAYERS <layer>...): an executable that
# carries the object files of the LAYERS itself instead of loading them as
# shared libraries at start-up. Object files are linked whole (archive
# members nobody calls would be dropped), so every component registration
# of every layer comes along; each layer's shared library is still built
# and linked with --no-undefined, which keeps the layer checks.
function(arena_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LAYERS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  # Nothing registers itself from a library the program does not call, so
  # libraries it does not use are left out (the global --no-as-needed is for
  # the shared layers).
  target_link_options(${name} PRIVATE -Wl,--as-needed)
  foreach(layer ${P_LAYERS})
    target_link_libraries(${name} PRIVATE ${layer}_objects)
    # Building the program alone still runs each layer's link check.
    get_target_property(kind ${layer} TYPE)
    if(kind STREQUAL "SHARED_LIBRARY")
      add_dependencies(${name} ${layer})
    endif()
  endforeach()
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
