# Runs qmllint over product QML files with only the CHECKS categories on (as warnings) and
# fails on any warning they give.
#   cmake -DQMLLINT=<qmllint> -DIMPORT_ROOT=<dir> -DQT_QML_DIR=<dir> -DFILES=<list file>
#         -DBINARY_DIR=<build dir> -DCHECKS=<category,...> [-DEXCLUDE=<list file>]
#         -P QmlLint.cmake
# EXCLUDE names files, relative to the source folder, that the checks skip for now.
cmake_policy(SET CMP0057 NEW)
string(REPLACE "," ";" CHECKS "${CHECKS}")
file(STRINGS ${FILES} files)
if(EXCLUDE)
    get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
    file(STRINGS ${EXCLUDE} lines)
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        list(REMOVE_ITEM files ${source_dir}/${line})
    endforeach()
endif()
file(GLOB_RECURSE resources ${BINARY_DIR}/*/.rcc/*.qrc)
set(args --bare -I ${IMPORT_ROOT} -I ${QT_QML_DIR})
foreach(resource IN LISTS resources)
    list(APPEND args --resource ${resource})
endforeach()
foreach(category alias compiler controls-sanity deferred-property-id deprecated import inheritance-cycle
                 multiline-strings multiple-attached-objects plugin property required signal type
                 unqualified unused-imports with)
    if(category IN_LIST CHECKS)
        list(APPEND args --${category} warning)
    else()
        list(APPEND args --${category} disable)
    endif()
endforeach()
execute_process(COMMAND ${QMLLINT} ${args} ${files} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
list(JOIN CHECKS ", " checks)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qmllint (${checks}) found:\n${out}")
endif()
list(LENGTH files count)
message(STATUS "qmllint (${checks}): ${count} QML files clean")
