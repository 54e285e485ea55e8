qd_bench(releve_tools_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/releve_tools_bench.cpp LIBS releves testsupport)
