qd_bench(databank_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/databank_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/export_front/scan_fixture.cpp
         ${PROJECT_SOURCE_DIR}/tests/releves/multi_databases.cpp
         LIBS export_front databank testsupport)
target_include_directories(databank_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/export_front)
