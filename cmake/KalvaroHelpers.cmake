# kv_logic_library(<name> SOURCES ... [LINKS ...])
#   A library of a folder's logic: Qt Core and Qt SQL only, no widgets.
function(kv_logic_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;RESOURCES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql ${A_LINKS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(A_RESOURCES)
    qt_add_resources(${name} "${name}_res" PREFIX "/" FILES ${A_RESOURCES})
  endif()
endfunction()

# kv_windows_library(<name> SOURCES ... [LINKS ...])
#   A library of a folder's windows.
function(kv_windows_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;RESOURCES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${A_LINKS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(A_RESOURCES)
    qt_add_resources(${name} "${name}_res" PREFIX "/" FILES ${A_RESOURCES})
  endif()
endfunction()

# kv_test(<name> [GUI] SOURCES ... LINKS ...)
#   One test executable = one CTest entry; windows run offscreen.
function(kv_test name)
  cmake_parse_arguments(A "GUI" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE kv_test_main_gui ${A_LINKS})
  else()
    target_link_libraries(${name} PRIVATE kv_test_main ${A_LINKS})
  endif()
  set_target_properties(${name} PROPERTIES
    AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_PROGRAM_DIR=${KV_BIN_DIR}")
endfunction()
