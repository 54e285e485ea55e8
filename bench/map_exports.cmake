qd_bench(map_exports_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/map_exports_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/export_front/scan_fixture.cpp
         ${PROJECT_SOURCE_DIR}/tests/releves/multi_databases.cpp
         LIBS maps testsupport)
target_include_directories(map_exports_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/export_front)
