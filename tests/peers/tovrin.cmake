# The self-updater's peers: the "next program" it starts (Windows build), and the local FTP
# server (tovrin_ftp_server.py, started by tovrin-ftp.sh).
if(WIN32)
  add_executable(tovrin_next_peer WIN32 ${CMAKE_CURRENT_LIST_DIR}/tovrin_next_peer_win.cpp)
  target_include_directories(tovrin_next_peer PRIVATE ${PROJECT_SOURCE_DIR})
endif()
