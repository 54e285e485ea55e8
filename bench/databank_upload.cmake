qd_bench(databank_upload_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/databank_upload_bench.cpp
         ${PROJECT_SOURCE_DIR}/tests/export_front/scan_fixture.cpp
         ${PROJECT_SOURCE_DIR}/tests/releves/multi_databases.cpp
         ${PROJECT_SOURCE_DIR}/tests/foundation/mariadb_server.cpp
         LIBS databank maps import_front testsupport testpostgres)
target_include_directories(databank_upload_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/export_front
  ${PROJECT_SOURCE_DIR}/tests/foundation ${PROJECT_SOURCE_DIR}/tests/databank)
