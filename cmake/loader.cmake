# Build helpers shared by every folder of the tree.

# Source files of the current folder: every *.cpp; *_win.cpp only in the Windows build.
function(loader_glob_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT WIN32)
    list(FILTER srcs EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# A library of the current folder's sources: loader_library(<name> [LIBS <libs...>]).
function(loader_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  loader_glob_sources(srcs)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# Every *_test.cpp of the current folder becomes one test program named <prefix>_<stem>.
#   *_win_test.cpp and *_gui_test.cpp are built only for Windows (they run under Wine);
#   *_gui_test.cpp need the display and run one at a time.
#   loader_add_tests(<prefix> [LIBS <libs...>] [EXTRA <sources...>])
function(loader_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(gui OFF)
    if(stem MATCHES "_gui_test$")
      set(gui ON)
    endif()
    if(NOT WIN32 AND (gui OR stem MATCHES "_win_test$"))
      continue()
    endif()
    set(target ${prefix}_${stem})
    add_executable(${target} ${src} ${ARG_EXTRA})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 300 LABELS "${prefix}")
    if(gui)
      set_tests_properties(${target} PROPERTIES RESOURCE_LOCK display LABELS "${prefix};gui")
    endif()
  endforeach()
endfunction()

# Gives `target` and every library of ours that it links, however indirectly, libFuzzer's
# coverage instrumentation, so that a fuzz target's mutations are guided by all the code it runs,
# and -O1 (as libFuzzer advises: several times the executions of -O0; asserts stay on).
function(loader_fuzz_instrument target)
  set(todo ${target})
  set(seen "")
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    get_target_property(type ${t} TYPE)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    target_compile_options(${t} PRIVATE -O1)
    if(NOT t STREQUAL target)
      target_compile_options(${t} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
endfunction()

# Fuzz targets (the sanitizer build with clang only, since they instrument every library they
# link: a plain build, such as a benchmark's, times the code as shipped): every *_fuzz.cpp of the
# current folder. ctest runs
# each briefly as a smoke test, from its committed seed corpus corpus/<stem>/ (new inputs go to a
# scratch folder in the build, emptied first). Inputs are at most 4096 bytes; the targets named
# after LONG take up to 16384 and, being slower, get a fifth of the runs. An input that runs over
# 10 s is a finding (a hang), as in scripts/fuzz.
# loader_add_fuzzers([LIBS <libs...>] [RUNS <n>] [LONG <stems...>])
function(loader_add_fuzzers)
  cmake_parse_arguments(ARG "" "RUNS" "LIBS;LONG" ${ARGN})
  if(WIN32 OR NOT LOADER_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  if(NOT ARG_RUNS)
    set(ARG_RUNS 100000)
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  foreach(src ${fuzzers})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    target_compile_options(${stem} PRIVATE -fsanitize=fuzzer)
    target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${stem} PRIVATE ${ARG_LIBS})
    loader_fuzz_instrument(${stem})
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${stem})
    if(NOT IS_DIRECTORY ${seeds})
      message(FATAL_ERROR "fuzz target ${stem} has no seed corpus ${seeds}")
    endif()
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/smoke-corpus/${stem})
    set(max_len 4096)
    set(runs ${ARG_RUNS})
    if(stem IN_LIST ARG_LONG)
      set(max_len 16384)
      math(EXPR runs "${ARG_RUNS} / 5")
    endif()
    add_test(NAME ${stem}
      COMMAND sh -c "rm -rf \"$0\" && mkdir -p \"$0\" && exec \"$@\""
              ${scratch} $<TARGET_FILE:${stem}> -runs=${runs} -seed=1 -timeout=10 -max_len=${max_len}
              -artifact_prefix=${scratch}/
              ${scratch} ${seeds})
    set_tests_properties(${stem} PROPERTIES TIMEOUT 600 LABELS fuzz)
  endforeach()
endfunction()
