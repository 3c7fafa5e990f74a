# The launcher's start time against the smallest dialog program (scripts/bench-start runs it).
if(WIN32)
  add_executable(bench_start ${CMAKE_CURRENT_LIST_DIR}/start_bench_win.cpp)
  target_link_libraries(bench_start PRIVATE psapi user32)
endif()
