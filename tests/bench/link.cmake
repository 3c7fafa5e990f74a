# The crash-file upload over loopback against the packet server peer (scripts/bench-upload).
if(WIN32)
  add_executable(bench_upload ${CMAKE_CURRENT_LIST_DIR}/upload_bench_win.cpp)
  target_link_libraries(bench_upload PRIVATE loader_link)
endif()
