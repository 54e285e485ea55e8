qd_bench(header_commands_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/header_commands_bench.cpp LIBS app testsupport)
