qd_bench(label_exports_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/label_exports_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/export_front/scan_fixture.cpp
         ${PROJECT_SOURCE_DIR}/tests/releves/multi_databases.cpp
         LIBS export export_front testsupport)
target_include_directories(label_exports_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/export_front)
