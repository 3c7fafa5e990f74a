# Benchmarks of the file digest and of reading and planning a version reply. Not tests: they are
# built on demand, in Release, by scripts/bench-digest.
add_executable(digest_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/digest_bench.cpp)
target_link_libraries(digest_bench PRIVATE loader_core)
add_executable(reply_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/reply_bench.cpp)
target_link_libraries(reply_bench PRIVATE loader_core)
