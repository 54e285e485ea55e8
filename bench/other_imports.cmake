qd_bench(other_imports_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/other_imports_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/exchange/demo_installation.cpp
         ${PROJECT_SOURCE_DIR}/tests/import/old_code_list.cpp
         ${PROJECT_SOURCE_DIR}/tests/import/water_board_fixture.cpp
         LIBS import make_sample exchange export_front app testsupport)
target_include_directories(other_imports_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/exchange ${PROJECT_SOURCE_DIR}/tests/import)
