# The table of libraries (src/libraries.txt): kind and direct dependencies of
# every folder.
file(STRINGS "${PROJECT_SOURCE_DIR}/src/libraries.txt" _kv_library_lines REGEX "^[a-z]")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/src/libraries.txt")
foreach(_line IN LISTS _kv_library_lines)
  string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
  list(POP_FRONT _fields _folder _kind)
  string(REPLACE "/" "_" _id "${_folder}")
  set(KV_KIND_${_id} "${_kind}")
  set(KV_DEPS_${_id} "${_fields}")
endforeach()

# The target of a folder: platform/db -> kv_platform_db.
function(kv_target_of folder out)
  string(REPLACE "/" "_" _id "${folder}")
  set(${out} "kv_${_id}" PARENT_SCOPE)
endfunction()

# kv_library(<folder> SOURCES ... [LINKS <outside libraries>] [RESOURCES ...])
#   The library of one folder of src/, linked to the libraries the table
#   gives it. Logic libraries get Qt Core and Qt SQL, windows libraries Qt
#   Widgets as well. Built as one unit per library (fast clean builds).
function(kv_library folder)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;RESOURCES" ${ARGN})
  string(REPLACE "/" "_" _id "${folder}")
  if(NOT DEFINED KV_KIND_${_id})
    message(FATAL_ERROR "${folder} is not in src/libraries.txt")
  endif()
  kv_target_of(${folder} name)
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(_deps "")
  foreach(dep IN LISTS KV_DEPS_${_id})
    kv_target_of(${dep} t)
    list(APPEND _deps ${t})
  endforeach()
  if(KV_KIND_${_id} STREQUAL "logic")
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql ${_deps} ${A_LINKS})
  else()
    target_link_libraries(${name} PUBLIC Qt6::Widgets ${_deps} ${A_LINKS})
    # Windows wait for the user, not for the processor: they are optimised
    # less, which halves their compile time.
    if(KV_FAST_BUILD)
      target_compile_options(${name} PRIVATE -O1)
    endif()
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON UNITY_BUILD ${KV_UNITY_BUILD})
  if(A_RESOURCES)
    qt_add_resources(${name} "${name}_res" PREFIX "/" FILES ${A_RESOURCES})
  endif()
endfunction()

# kv_program(<name> SOURCES ...)
#   An executable of the app folder, linked to what the table gives it.
function(kv_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set(_deps "")
  foreach(dep IN LISTS KV_DEPS_app)
    kv_target_of(${dep} t)
    list(APPEND _deps ${t})
  endforeach()
  target_link_libraries(${name} PRIVATE ${_deps} ${A_LINKS})
endfunction()

# kv_test(<name> [GUI] SOURCES ... LINKS ... [SEPARATE <gtest filter>...]
#         [PARTS n] [COST seconds])
#   One test executable = one CTest entry; windows run offscreen. Each
#   SEPARATE filter (the slow tests, those that start LibreOffice) is an
#   entry of its own, "<name>/<filter>", so that CTest runs them side by
#   side with the rest; the program's entry runs the others. Their cost (a
#   LibreOffice start on a busy machine, in seconds) starts them before the
#   entries CTest has not timed yet.
#   PARTS n splits the program's entry into n entries "<name>/<i>-of-<n>",
#   each running every n-th of its tests (GoogleTest's shards), so that a
#   long program takes no longer than its slowest part and its parts run
#   side by side. COST is the program's run in seconds (its entry's, shared
#   among its parts): CTest starts the costliest entries first on a machine
#   where it has timed nothing yet, so that a long one does not start last.
function(kv_test name)
  cmake_parse_arguments(A "GUI" "PARTS;COST" "SOURCES;LINKS;SEPARATE" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE kv_test_main_gui ${A_LINKS})
  else()
    target_link_libraries(${name} PRIVATE kv_test_main ${A_LINKS})
  endif()
  set_target_properties(${name} PROPERTIES
    AUTOMOC ON
    UNITY_BUILD ${KV_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE 0
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # A test file's fixtures live in its anonymous namespace; compiled as one
  # unit with the other files, GCC would take them for a header's.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  # Tests are compiled for compiling fast: the code they test is optimised
  # in its libraries, and test bodies gain nothing from it.
  if(KV_FAST_BUILD)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  set(_environment "QT_QPA_PLATFORM=offscreen;KV_PROGRAM_DIR=${KV_BIN_DIR}")
  set(_arguments "")
  if(A_SEPARATE)
    list(JOIN A_SEPARATE ":" _others)
    set(_arguments --gtest_filter=-${_others})
    foreach(filter IN LISTS A_SEPARATE)
      string(REPLACE "/*" "" _entry "${filter}")
      add_test(NAME ${name}/${_entry} COMMAND ${name} --gtest_filter=${filter})
      set_tests_properties(${name}/${_entry} PROPERTIES ENVIRONMENT "${_environment};KV_TEST_SEPARATE=1" COST 30)
    endforeach()
  endif()
  if(NOT A_PARTS OR A_PARTS LESS 2)
    add_test(NAME ${name} COMMAND ${name} ${_arguments})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_environment}")
    if(A_COST)
      set_tests_properties(${name} PROPERTIES COST ${A_COST})
    endif()
    return()
  endif()
  set(_cost 0)
  if(A_COST)
    math(EXPR _cost "(${A_COST} + ${A_PARTS} - 1) / ${A_PARTS}")
  endif()
  foreach(part RANGE 1 ${A_PARTS})
    math(EXPR _shard "${part} - 1")
    set(_entry ${name}/${part}-of-${A_PARTS})
    add_test(NAME ${_entry} COMMAND ${name} ${_arguments})
    set_tests_properties(${_entry} PROPERTIES
      ENVIRONMENT "${_environment};GTEST_TOTAL_SHARDS=${A_PARTS};GTEST_SHARD_INDEX=${_shard}"
      COST ${_cost})
  endforeach()
endfunction()

# A test entry whose leaks the sanitizer build (scripts/test-asan) does not
# report: for errors that pass through Qt's own code on purpose, where Qt
# loses what it had allocated. Other builds ignore the setting.
function(kv_no_leak_check entry)
  set_property(TEST "${entry}" APPEND PROPERTY ENVIRONMENT_MODIFICATION
               "ASAN_OPTIONS=string_append::detect_leaks=0")
endfunction()
