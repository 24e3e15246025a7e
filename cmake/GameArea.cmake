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
endfunction()

# game_test(NAME DIR): one GoogleTest executable from every .cpp below DIR.
function(game_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ARGN})
  target_link_libraries(${name} PRIVATE runtime test_support test_heap_check GTest::gtest GTest::gtest_main)
  # Listing the tests of a large sanitizer build can take seconds on a
  # loaded machine: give the listing time instead of failing the run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "GAME_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 300)
endfunction()

# game_bench(NAME DIR): one Google Benchmark executable from every .cpp below
# DIR; ctest runs it once, briefly, so that it keeps working.
function(game_bench name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE runtime benchmark::benchmark benchmark::benchmark_main ${ARGN})
  if(GAME_TESTS)
    add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.0001)
    set_tests_properties(${name}.smoke PROPERTIES LABELS bench)
  endif()
endfunction()
