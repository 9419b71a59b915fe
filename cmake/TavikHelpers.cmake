# Shared build conventions of the project's own targets.

function(tavik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# Collects the C++ sources of a folder (recursively); folders are owned by one
# subsystem each, so globbing keeps parallel work from colliding in CMake files.
function(tavik_glob_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# tavik_add_test(NAME name SOURCES ... LIBS ... LABELS unit|ui|e2e [TIMEOUT s])
function(tavik_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE tavik_test_support Qt6::Test ${T_LIBS})
  tavik_warnings(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Tests that draw on the display or play media share the machine's one X
  # server and its software renderer: run them one at a time so animation
  # and frame timing stay within their waits while unit tests run alongside.
  if("ui" IN_LIST T_LABELS OR "e2e" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK display)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TAVIK_BIN_DIR=${TAVIK_BIN_DIR}")
endfunction()

# tavik_qml_module(target URI uri [IMPORTS sibling targets...] [DEPENDENCIES uris...] [LIBS ...])
# One static library with its QML module per subsystem folder. The folder's
# .cpp/.h and .qml files are taken whole; QML files that begin with
# "pragma Singleton" are registered as singletons. DEPENDENCIES names the
# sibling modules whose C++ types this module's own C++ types expose (a
# property of another module's value type), so that lint and the compiler
# of the bindings find them.
function(tavik_qml_module target)
  cmake_parse_arguments(M "" "URI" "IMPORTS;DEPENDENCIES;LIBS" ${ARGN})
  file(GLOB _cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB _qml CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  foreach(_f IN LISTS _qml)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${_f} _first LIMIT_COUNT 1)
    if(_first MATCHES "^pragma Singleton")
      set_source_files_properties(${_f} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
  endforeach()
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${M_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    IMPORT_PATH ${QT_QML_OUTPUT_DIRECTORY}
    # C++ items derive from Qt Quick's; lint resolves their base types here.
    DEPENDENCIES QtQuick ${M_DEPENDENCIES}
    QML_FILES ${_qml}
    SOURCES ${_cpp})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC tavik_core Qt6::Quick Qt6::Qml Qt6::QuickControls2 ${M_LIBS})
  set_property(GLOBAL APPEND PROPERTY TAVIK_QML_MODULES ${target})
  foreach(_imp IN LISTS M_IMPORTS)
    target_link_libraries(${target} PUBLIC ${_imp} ${_imp}plugin)
    add_dependencies(${target} ${_imp}_qmltyperegistration)
  endforeach()
  tavik_warnings(${target})
endfunction()

# tavik_core_area(target [LIBS ...]): a static library of one folder of src/core.
function(tavik_core_area target)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  tavik_glob_sources(_s ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(${target} STATIC ${_s})
  target_link_libraries(${target} PUBLIC tavik_core ${A_LIBS})
  tavik_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY TAVIK_AREA_LIBS ${target})
endfunction()

# tavik_area(target [LIBS ...]): the same for a folder of any subsystem.
function(tavik_area target)
  tavik_core_area(${target} ${ARGN})
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(tavik_add_subfolders)
  file(GLOB _lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_list IN LISTS _lists)
    get_filename_component(_dir ${_list} DIRECTORY)
    add_subdirectory(${_dir})
  endforeach()
endfunction()
