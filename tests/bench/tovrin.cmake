# The FTP client's download rate (scripts/bench-ftp runs it against curl).
if(WIN32)
  add_executable(bench_ftp_client ${CMAKE_CURRENT_LIST_DIR}/ftp_client_bench_win.cpp)
  target_link_libraries(bench_ftp_client PRIVATE tovrin_core)
endif()
# The self-updater's download-to-start time with and without the operator's key
# (scripts/bench-signed-update runs it).
if(WIN32)
  add_executable(bench_tovrin_update ${CMAKE_CURRENT_LIST_DIR}/tovrin_update_bench_win.cpp)
  target_link_libraries(bench_tovrin_update PRIVATE tovrin_core)
endif()
