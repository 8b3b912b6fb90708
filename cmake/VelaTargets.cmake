# Helpers every target goes through: one place for the language level and the
# warning set, one for libraries, one for test binaries.

set(VELA_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wpedantic)
# GCC 12 at -O2/-O3 reports -Wrestrict inside libstdc++'s own string code
# (a known false positive of that release, GCC bug 105329); with -Werror it
# stops release builds on correct std::string concatenations.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VELA_WARNINGS -Wno-restrict)
endif()

function(vela_target_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE ${VELA_WARNINGS})
  if(VELA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Adds every direct sub-folder of DIR (relative to the current list file) that
# has a CMakeLists.txt, recursing through folders that only group others
# (engine/ holds core/, ui/, ...). Targets may link to targets defined later.
function(vela_add_subdirectories dir)
  set(root "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  if(NOT IS_DIRECTORY "${root}")
    return()
  endif()
  if(EXISTS "${root}/CMakeLists.txt")
    add_subdirectory("${root}")
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${root}/${child}")
      vela_add_subdirectories("${dir}/${child}")
    endif()
  endforeach()
endfunction()

# vela_add_library(<name> <alias> [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# A static library of the sources of the current folder (all *.cpp when no
# SOURCES are given). Headers are included from the project root:
# #include "engine/core/world.h".
function(vela_add_library name alias)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  add_library(${alias} ALIAS ${name})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  vela_target_settings(${name})
endfunction()

# vela_add_test(<name> [SOURCES ...] [DEPS ...] [TIMEOUT seconds] [SERIAL]
#               [ENVIRONMENT NAME=value ...] [PROPERTIES name value ...])
# One GoogleTest binary per module, each test case registered with CTest.
# Tests run headless: SDL gets its dummy drivers, and the binary knows where
# the source tree (fixtures, resources) and its build tree are. PROPERTIES
# go to every case (a CTest fixture the cases need, for instance).
function(vela_add_test name)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "SOURCES;DEPS;ENVIRONMENT;PROPERTIES" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VELA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    VELA_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  vela_target_settings(${name})
  set(environment "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;LC_ALL=C.UTF-8" ${A_ENVIRONMENT})
  set(props ENVIRONMENT "${environment}" TIMEOUT ${A_TIMEOUT} ${A_PROPERTIES})
  if(A_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()

# vela_add_bench(<name> [SOURCES ...] [DEPS ...])
function(vela_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE VELA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  vela_target_settings(${name})
endfunction()

# vela_add_fuzzer(<name> SOURCES ... DEPS ...): a libFuzzer target (fuzz preset).
function(vela_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${name} PRIVATE VELA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  vela_target_settings(${name})
endfunction()
