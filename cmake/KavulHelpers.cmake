# The import root every QML module of the build is generated under.
set(KAVUL_QML_IMPORT_ROOT ${CMAKE_BINARY_DIR}/qml)
# The folder of the screen modules (one QML module each, kavul.<module>).
set(KAVUL_SCREEN_MODULE_ROOT ${CMAKE_SOURCE_DIR}/src/app/modules)

# Warnings are errors for our own targets only.
function(kavul_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Unity builds: the files of a library are compiled in batches of KAVUL_UNITY_BATCH, so the
# headers, templates and inline functions they share are compiled and optimised once per
# batch instead of once per file. A file whose file-local names clash with another's is
# kept out with the source property SKIP_UNITY_BUILD_INCLUSION.
function(kavul_unity target)
    if(NOT KAVUL_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KAVUL_UNITY_BATCH})
    # GCC warns about coroutine frames that hold file-local types once the file is not the
    # main file of its unit, which is what a batch makes of it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# snake_case.qml -> SnakeCase, the type name QML sees.
function(kavul_qml_type_name out file)
    get_filename_component(stem ${file} NAME_WE)
    string(REPLACE "_" ";" parts ${stem})
    set(name "")
    foreach(part IN LISTS parts)
        string(SUBSTRING ${part} 0 1 head)
        string(SUBSTRING ${part} 1 -1 tail)
        string(TOUPPER ${head} head)
        string(APPEND name "${head}${tail}")
    endforeach()
    set(${out} ${name} PARENT_SCOPE)
endfunction()

# A static library that is also a QML module with URI kavul.<name>.
#   kavul_add_module(<target> URI <uri> [QML_FILES ...] [SOURCES ...] [RESOURCES ...]
#                    [SINGLETONS ...] [PUBLIC_LINKS ...] [LINKS ...] [DEPENDENCIES ...]
#                    [IMPORTS <module target> ...])
# QML files are snake_case; each gets its UpperCamelCase type name. Files listed under
# SINGLETONS are QML singletons. PUBLIC_LINKS are what the module's headers expose to its
# users; LINKS are its own business (PRIVATE). A QML file importing the module also imports
# the modules named under IMPORTS. The module is recorded so that kavul_link_qml_modules
# can link it with its type registrations.
function(kavul_add_module target)
    cmake_parse_arguments(ARG "" "URI" "QML_FILES;SOURCES;RESOURCES;SINGLETONS;PUBLIC_LINKS;LINKS;DEPENDENCIES;IMPORTS" ${ARGN})
    foreach(file IN LISTS ARG_QML_FILES ARG_SINGLETONS)
        kavul_qml_type_name(type ${file})
        set_source_files_properties(${file} PROPERTIES QT_QML_SOURCE_TYPENAME ${type})
    endforeach()
    foreach(file IN LISTS ARG_SINGLETONS)
        set_source_files_properties(${file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endforeach()
    qt_add_library(${target} STATIC)
    # Every module under the one import root, in the folder its URI names, so qmllint and the
    # QML language server resolve the sibling modules a file imports.
    string(REPLACE "." "/" uri_path ${ARG_URI})
    set(deps "")
    foreach(dep IN LISTS ARG_DEPENDENCIES)
        list(APPEND deps ${dep})
    endforeach()
    set(imports "")
    foreach(imported IN LISTS ARG_IMPORTS)
        get_property(imported_uri GLOBAL PROPERTY KAVUL_QML_URI_${imported})
        if(NOT imported_uri)
            message(FATAL_ERROR "${target} imports ${imported}, which is not a module defined before it")
        endif()
        list(APPEND imports ${imported_uri}/1.0)
    endforeach()
    set_property(GLOBAL PROPERTY KAVUL_QML_URI_${target} ${ARG_URI})
    set_property(GLOBAL PROPERTY KAVUL_QML_IMPORTS_${target} ${ARG_IMPORTS})
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        QML_FILES ${ARG_QML_FILES} ${ARG_SINGLETONS}
        SOURCES ${ARG_SOURCES}
        RESOURCES ${ARG_RESOURCES}
        OUTPUT_DIRECTORY ${KAVUL_QML_IMPORT_ROOT}/${uri_path}
        IMPORT_PATH ${KAVUL_QML_IMPORT_ROOT}
        DEPENDENCIES QtQuick ${deps}
        IMPORTS ${imports}
    )
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
    # The generated type registrations include each QML_ELEMENT header by its bare name.
    set(header_dirs "")
    foreach(file IN LISTS ARG_SOURCES)
        get_filename_component(dir ${file} DIRECTORY)
        if(dir STREQUAL "")
            set(dir ${CMAKE_CURRENT_SOURCE_DIR})
        else()
            get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        endif()
        list(APPEND header_dirs ${dir})
    endforeach()
    list(REMOVE_DUPLICATES header_dirs)
    target_include_directories(${target} PRIVATE ${header_dirs})
    kavul_warnings(${target})
    kavul_unity(${target})
    string(REPLACE "." "_" uri_id ${ARG_URI})
    set_property(GLOBAL APPEND PROPERTY KAVUL_QML_MODULES "${target}|${uri_id}")
    foreach(file IN LISTS ARG_QML_FILES ARG_SINGLETONS)
        get_filename_component(path ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        set_property(GLOBAL APPEND PROPERTY KAVUL_QML_LINT_FILES ${path})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KAVUL_QML_LINT_TARGETS ${target})
    # Screen modules may link only core, components and framework; tests/architecture
    # checks the links of every module recorded here.
    cmake_path(IS_PREFIX KAVUL_SCREEN_MODULE_ROOT ${CMAKE_CURRENT_SOURCE_DIR} is_screen)
    if(is_screen)
        set_property(GLOBAL APPEND PROPERTY KAVUL_SCREEN_MODULES ${target})
    endif()
    get_property(lint_planned GLOBAL PROPERTY KAVUL_QML_LINT_PLANNED)
    if(NOT lint_planned)
        set_property(GLOBAL PROPERTY KAVUL_QML_LINT_PLANNED TRUE)
        cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kavul_add_qml_lint_target)
    endif()
endfunction()

# `qml_lint_imports`: qmllint over every QML file of every module, failing on an import it
# cannot resolve. `qml_lint` (also the CTest test of that name): failing as well on an
# unqualified name, an unresolved type or import, or a required property left unset, in every
# file but
# those cmake/qml_lint_pending.txt lists. The per-module `*_qmllint` targets report every
# category.
function(kavul_add_qml_lint_target)
    get_property(files GLOBAL PROPERTY KAVUL_QML_LINT_FILES)
    get_property(targets GLOBAL PROPERTY KAVUL_QML_LINT_TARGETS)
    list(JOIN files "\n" lines)
    set(list_file ${CMAKE_BINARY_DIR}/qml_lint_files.txt)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "${lines}\n")
    set(lint ${CMAKE_COMMAND} -DQMLLINT=$<TARGET_FILE:Qt6::qmllint> -DIMPORT_ROOT=${KAVUL_QML_IMPORT_ROOT}
             -DQT_QML_DIR=${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML} -DFILES=${list_file}
             -DBINARY_DIR=${CMAKE_BINARY_DIR})
    set(strict -DCHECKS=import,unqualified,required
               -DEXCLUDE=${CMAKE_SOURCE_DIR}/cmake/qml_lint_pending.txt -P ${CMAKE_SOURCE_DIR}/cmake/QmlLint.cmake)
    add_custom_target(qml_lint_imports
        COMMAND ${lint} -DCHECKS=import -P ${CMAKE_SOURCE_DIR}/cmake/QmlLint.cmake
        VERBATIM)
    add_dependencies(qml_lint_imports ${targets})
    add_custom_target(qml_lint COMMAND ${lint} ${strict} VERBATIM)
    add_dependencies(qml_lint ${targets})
    # The type check as well (a member a typed object lacks, a value of another type) over
    # the files cmake/qml_lint_typed.txt lists.
    set(typed -DCHECKS=import,unqualified,required,type
              -DINCLUDE=${CMAKE_SOURCE_DIR}/cmake/qml_lint_typed.txt -P ${CMAKE_SOURCE_DIR}/cmake/QmlLint.cmake)
    add_custom_target(qml_lint_types COMMAND ${lint} ${typed} VERBATIM)
    add_dependencies(qml_lint_types ${targets})
    if(KAVUL_BUILD_TESTS)
        add_test(NAME qml_lint COMMAND ${lint} ${strict})
        add_test(NAME qml_lint_types COMMAND ${lint} ${typed})
    endif()
endfunction()

# Links QML modules into <target> with their type registrations. With no module named, every
# module recorded so far is linked.
#   kavul_link_qml_modules(<target> [<module target> ...])
# A module's types register themselves with the QML engine (qmltyperegistrar's static
# module registration) and its qmldir marks the plugin optional, so the engine needs no
# plugin once they are registered. The modules' plugins are therefore not linked: each static
# plugin would be one more entry Qt parses at every plugin look-up (the QML engine's per
# import, the accessibility factory's per item class). The generated file references each
# registration function so the linker keeps it.
function(kavul_link_qml_modules target)
    # A module named brings the modules it imports.
    set(wanted ${ARGN})
    set(pending ${ARGN})
    while(pending)
        list(POP_FRONT pending module)
        get_property(imported GLOBAL PROPERTY KAVUL_QML_IMPORTS_${module})
        foreach(next IN LISTS imported)
            if(NOT next IN_LIST wanted)
                list(APPEND wanted ${next})
                list(APPEND pending ${next})
            endif()
        endforeach()
    endwhile()
    get_property(modules GLOBAL PROPERTY KAVUL_QML_MODULES)
    set(declarations "")
    set(references "")
    foreach(entry IN LISTS modules)
        string(REPLACE "|" ";" pair ${entry})
        list(GET pair 0 module_target)
        list(GET pair 1 uri_id)
        if(wanted AND NOT module_target IN_LIST wanted)
            continue()
        endif()
        target_link_libraries(${target} PRIVATE ${module_target})
        string(APPEND declarations "void qml_register_types_${uri_id}();\n")
        string(APPEND references "    &qml_register_types_${uri_id},\n")
    endforeach()
    string(MAKE_C_IDENTIFIER ${target} target_id)
    string(CONCAT body "// Generated by kavul_link_qml_modules: keeps each linked QML module's type registration.\n"
             "${declarations}\n"
             "extern void (*const kavulQmlModules_${target_id}[])();\n"
             "void (*const kavulQmlModules_${target_id}[])() = {\n${references}};\n")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_qml_modules.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${body}")
    target_sources(${target} PRIVATE ${file})
endfunction()

# A QtTest executable registered with CTest.
#   kavul_add_test(<name> SOURCES ... [LINKS ...] [QML_MODULES ...] [DISPLAY] [TIMEOUT s]
#                  [ENVIRONMENT K=V ...])
# Tests run with the offscreen platform unless DISPLAY is given; those run on the X
# display the test command starts (Xvfb). QML_MODULES are our QML modules the test loads.
function(kavul_add_test name)
    cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT" "SOURCES;LINKS;QML_MODULES;ENVIRONMENT" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LINKS})
    if(ARG_QML_MODULES)
        kavul_link_qml_modules(${name} ${ARG_QML_MODULES})
        target_link_libraries(${name} PRIVATE Qt6::QuickTest)
    endif()
    kavul_warnings(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set(env "QT_QPA_PLATFORM=offscreen" "QT_QUICK_BACKEND=software" "KAVUL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
            "KAVUL_BINARY_DIR=${CMAKE_BINARY_DIR}" "QT_QUICK_CONTROLS_STYLE=Material")
    if(ARG_DISPLAY)
        set(env "KAVUL_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "KAVUL_BINARY_DIR=${CMAKE_BINARY_DIR}")
        set_property(TEST ${name} APPEND PROPERTY LABELS display)
    endif()
    list(APPEND env ${ARG_ENVIRONMENT})
    set_property(TEST ${name} PROPERTY ENVIRONMENT "${env}")
    if(ARG_TIMEOUT)
        set_property(TEST ${name} PROPERTY TIMEOUT ${ARG_TIMEOUT})
    else()
        set_property(TEST ${name} PROPERTY TIMEOUT 120)
    endif()
endfunction()
