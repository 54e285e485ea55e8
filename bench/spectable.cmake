qd_bench(spectable_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/spectable_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/exchange/demo_installation.cpp
         LIBS import make_sample exchange export_front app testsupport)
target_include_directories(spectable_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/exchange)
