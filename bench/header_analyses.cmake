qd_bench(header_analyses_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/header_analyses_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/export_front/scan_fixture.cpp
         ${PROJECT_SOURCE_DIR}/tests/releves/multi_databases.cpp
         LIBS analysis testsupport)
target_include_directories(header_analyses_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/export_front)
