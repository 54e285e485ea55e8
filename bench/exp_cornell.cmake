qd_bench(exp_cornell_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/exp_cornell_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/export_front/scan_fixture.cpp
         ${PROJECT_SOURCE_DIR}/tests/releves/multi_databases.cpp
         LIBS exchange testsupport)
target_include_directories(exp_cornell_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/export_front)
