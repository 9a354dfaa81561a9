# Fails when a screen module links another screen module, naming every such link.
#   cmake -DLINKS_FILE=<file> -P check_module_links.cmake
# LINKS_FILE holds one line per screen module: <target>=<its link libraries, ;-separated>.
cmake_minimum_required(VERSION 3.25)


file(STRINGS ${LINKS_FILE} lines)
set(modules "")
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^=]+" module "${line}")
    list(APPEND modules ${module})
endforeach()
if(NOT modules)
    message(FATAL_ERROR "no screen modules in ${LINKS_FILE}")
endif()

set(offending 0)
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^=]+" module "${line}")
    string(REGEX REPLACE "^[^=]+=" "" links "${line}")
    foreach(link IN LISTS links)
        # A generator expression around a target, e.g. $<LINK_ONLY:kavul_home>.
        string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
        if(link STREQUAL module OR NOT link IN_LIST modules)
            continue()
        endif()
        message(SEND_ERROR "${module} links the screen module ${link}")
        math(EXPR offending "${offending} + 1")
    endforeach()
endforeach()
list(LENGTH modules count)
if(offending)
    message(FATAL_ERROR "${offending} link(s) between screen modules; they may link only core, components and framework")
endif()
message(STATUS "${count} screen modules, none links another")
