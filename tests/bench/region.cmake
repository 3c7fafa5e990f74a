# The window-shape region built from a mask's runs, row by row and merged into bands
# (scripts/bench-region runs it).
if(WIN32)
  add_executable(bench_region EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/region_bench_win.cpp)
  target_link_libraries(bench_region PRIVATE loader_ui gdi32)
endif()
