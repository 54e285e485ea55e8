qd_bench(export_header_table_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_header_table_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/export_front/scan_fixture.cpp
         ${PROJECT_SOURCE_DIR}/tests/releves/multi_databases.cpp
         LIBS export testsupport)
target_include_directories(export_header_table_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/export_front)
