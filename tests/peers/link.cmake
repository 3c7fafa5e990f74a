# The packet server peer (packet_server.py) and Windows test programs that run against it.
set(LINK_PEER_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "folder of the packet server peer")

# A gtest program run under Wine with the peer started for it on a free 127.0.0.1 port:
#   link_add_peer_test(<name> SOURCES <files...> LIBS <libs...>)
# The program finds the peer through LINK_PEER_PORT, LINK_PEER_SCRIPT and LINK_PEER_RECORD.
function(link_add_peer_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name}
           COMMAND bash ${LINK_PEER_DIR}/with-peer.sh ${PROJECT_SOURCE_DIR}/cmake/wine-run
                   $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "link;peer")
endfunction()
