# Runs qmllint over every product QML file with only the import check on, so the build
# fails when a file imports a module the import root does not give.
#   cmake -DQMLLINT=<qmllint> -DIMPORT_ROOT=<dir> -DQT_QML_DIR=<dir> -DFILES=<list file>
#         -DBINARY_DIR=<build dir> -P QmlLintImports.cmake
file(STRINGS ${FILES} files)
file(GLOB_RECURSE resources ${BINARY_DIR}/*/.rcc/*.qrc)
set(args --bare -I ${IMPORT_ROOT} -I ${QT_QML_DIR})
foreach(resource IN LISTS resources)
    list(APPEND args --resource ${resource})
endforeach()
foreach(category alias compiler controls-sanity deferred-property-id deprecated inheritance-cycle
                 multiline-strings multiple-attached-objects plugin property required signal unqualified
                 unused-imports with)
    list(APPEND args --${category} disable)
endforeach()
list(APPEND args --import warning --type disable)
execute_process(COMMAND ${QMLLINT} ${args} ${files} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qmllint found failed imports:\n${out}")
endif()
list(LENGTH files count)
message(STATUS "qmllint: every import of ${count} QML files resolves")
