# Helpers shared by every CMakeLists of the tree.
include(GoogleTest)

# The folders of src/ (and of tests/), lowest layer first. A folder joins the
# build once it holds a CMakeLists.txt.
set(QD_UNITS
  platform/codepage platform/paths platform/ini platform/table platform/xbase
  foundation species databases releves charts export exchange databank import
  analysis maps identification export_front import_front maintenance_jobs app fieldsync)

# qd_add_units(<root>): add every unit folder of <root> that exists.
function(qd_add_units root)
  foreach(unit IN LISTS QD_UNITS)
    if(EXISTS ${root}/${unit}/CMakeLists.txt)
      add_subdirectory(${root}/${unit} ${CMAKE_CURRENT_BINARY_DIR}/${unit})
    endif()
  endforeach()
endfunction()

# qd_library(<name> SOURCES ... LIBS ...): a logic library; no Qt.
function(qd_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# qd_gui_library(<name> SOURCES ... LIBS ...): dialogs and windows; links Qt.
function(qd_gui_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS} Qt6::Widgets)
endfunction()

# qd_link_closure(<out> <targets>...): the targets and every library they
# link, directly or through others.
function(qd_link_closure out)
  set(seen "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue item)
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(links ${item} LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# qd_test(<name> SOURCES ... LIBS ... [GUI]): one GoogleTest executable,
# registered with CTest case by case. GUI tests run on the offscreen platform.
# Every test runs inside a TestHooks (tests/support), which resets the hooks
# of each layer the program links.
function(qd_test name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} testsupport GTest::gtest GTest::gmock)
  if(A_GUI)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE guitestmain)
  else()
    target_link_libraries(${name} PRIVATE testmain)
  endif()
  qd_link_closure(linked ${A_LIBS})
  foreach(layer species databases releves maps analysis app)
    if(${layer} IN_LIST linked)
      target_link_libraries(${name} PRIVATE testhooks_${layer})
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# qd_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program in bench/.
function(qd_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
