# game_area(NAME DIR)
# Builds every .cpp below DIR (except the executable's entry unit) into the
# object library NAME and records it in GAME_AREAS, the list the runtime links.
set(GAME_AREAS "" CACHE INTERNAL "")

function(game_area name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER sources EXCLUDE REGEX "/gMain\\.cpp$")
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PUBLIC game_options)
  target_include_directories(${name} PRIVATE ${LZF_INCLUDE_DIR})
  set(GAME_AREAS ${GAME_AREAS} ${name} CACHE INTERNAL "")
  game_unity(${name})
endfunction()

# game_tool_code(TARGET): the sanitizer build compiles the code of the tests
# and tools (not the runtime they test, which keeps the build type's -O2 -g)
# at -Og, with line tables for the sanitizers' stack traces: the same checks
# at about a quarter of the compile time of a test file at -O2 (a half of it
# at -O1; the undefined-behaviour checks cost most at higher levels). Static
# libraries stay at -O1: at -Og their members define the standard library's
# string functions that C++20 instantiates in every file, and the linker
# would then take a member (and everything it needs) into a program only to
# give the GoogleTest library those functions.
function(game_tool_code target)
  if(GAME_SANITIZE)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${target} PRIVATE -O1 -g1)
    else()
      target_compile_options(${target} PRIVATE -Og -g1)
    endif()
  endif()
endfunction()

# game_test_code(TARGET): the code of the tests and fuzz replays, as the
# tools' in the sanitizer build. The Release build compiles it at -O1, in
# about two thirds of the time of -O3, with the same warning flags; the
# warnings GCC gives only at -O2 and above then look at the runtime it tests,
# the tools and the benchmarks, which keep -O3, and not at the test code.
function(game_test_code target)
  game_tool_code(${target})
  if(NOT GAME_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# game_test(NAME DIR [FILES_PER_SHARD N] [SUITES_APART SUITE...]
#           [PRECOMPILE HEADER...]): one GoogleTest executable from every .cpp
# below DIR (the headers after PRECOMPILE are precompiled for it, see
# game_precompile). ctest runs it in shards: processes of their own that
# each run every K-th test of the executable (GoogleTest's sharding, by the
# test's place in the executable), K = one shard for every N test files (12
# by default), rounded up. A new test joins a shard with nothing to
# register, and the executable's start-up is paid K times rather than once
# a test. Each shard's output names every test it ran with its result, and
# a failing shard lists the tests that failed. The environment reaches the
# shards, so GTEST_SHUFFLE=1 and GTEST_RANDOM_SEED=S shuffle every shard's
# order reproducibly. A shard is one test to ctest (NAME.shard-I-of-K);
# to run a single test, run the executable with --gtest_filter.
# A suite after SUITES_APART (one whose SetUpTestSuite is long, which every
# shard holding one of its tests would run again) runs whole in a process
# of its own, the ctest test NAME.SUITE, and the shards leave it out.
function(game_test name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FILES_PER_SHARD" "PRECOMPILE;SUITES_APART")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE runtime test_support test_heap_check GTest::gtest GTest::gtest_main)
  game_unity(${name})
  game_test_code(${name})
  game_precompile(${name} ${arg_PRECOMPILE})
  if(NOT arg_FILES_PER_SHARD)
    set(arg_FILES_PER_SHARD 12)
  endif()
  set(apart "")
  foreach(suite IN LISTS arg_SUITES_APART)
    add_test(NAME ${name}.${suite} COMMAND ${name})
    set_tests_properties(${name}.${suite} PROPERTIES TIMEOUT 1800 LABELS gtest ENVIRONMENT
      "GAME_SOURCE_DIR=${CMAKE_SOURCE_DIR};GTEST_FILTER=${suite}.*")
    list(APPEND apart "${suite}.*")
  endforeach()
  set(filter "")
  if(apart)
    list(JOIN apart ":" apart)
    set(filter ";GTEST_FILTER=-${apart}")
  endif()
  list(LENGTH sources files)
  math(EXPR shards "(${files} + ${arg_FILES_PER_SHARD} - 1) / ${arg_FILES_PER_SHARD}")
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(test ${name}.shard-${index}-of-${shards})
    add_test(NAME ${test} COMMAND ${name})
    # A shard runs many tests: it gets the time of many, on a loaded machine.
    set_tests_properties(${test} PROPERTIES TIMEOUT 1800 LABELS gtest ENVIRONMENT
      "GAME_SOURCE_DIR=${CMAKE_SOURCE_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}${filter}")
  endforeach()
endfunction()

# game_bench(NAME DIR): one Google Benchmark executable from every .cpp below
# DIR; ctest of a build without sanitizers runs each of its benchmarks once,
# briefly, so that it keeps working. The smoke run is split like the tests'
# shards (cmake/bench-shard.sh: processes of their own that each run every
# K-th benchmark, K = one process for every 8 files, rounded up), so that the
# benchmarks of a large executable run side by side. ${name}_SMOKE_SHARDS
# holds the names of its smoke tests.
function(game_bench name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE runtime benchmark::benchmark benchmark::benchmark_main ${ARGN})
  game_unity(${name})
  # The smoke run belongs to the Release build: under the sanitizers it
  # measures nothing and costs minutes.
  if(GAME_TESTS AND NOT GAME_SANITIZE)
    list(LENGTH sources files)
    math(EXPR shards "(${files} + 7) / 8")
    math(EXPR last "${shards} - 1")
    set(smoke "")
    foreach(index RANGE ${last})
      set(test ${name}.smoke-${index}-of-${shards})
      add_test(NAME ${test} COMMAND ${CMAKE_SOURCE_DIR}/cmake/bench-shard.sh $<TARGET_FILE:${name}>
                                    ${shards} ${index} --benchmark_min_time=0.0001)
      set_tests_properties(${test} PROPERTIES LABELS bench)
      list(APPEND smoke ${test})
    endforeach()
    set(${name}_SMOKE_SHARDS ${smoke} PARENT_SCOPE)
  endif()
endfunction()
