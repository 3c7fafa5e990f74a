# The FTP client's download rate (scripts/bench-ftp runs it against curl).
if(WIN32)
  add_executable(bench_ftp_client ${CMAKE_CURRENT_LIST_DIR}/ftp_client_bench_win.cpp)
  target_link_libraries(bench_ftp_client PRIVATE tovrin_core)
endif()
