# Two steps, each run by a test. With FUZZ_BUILD: configures and builds the fuzz project with
# clang. Otherwise: runs FUZZ_TARGET for FUZZ_SECONDS on a corpus seeded from FUZZ_SEEDS (a
# folder), FUZZ_EXTRA_SEEDS (another, optional) and, with FUZZ_DEEP_JSON, JSON nested far
# past the readers' limit. Inputs may be up to 1 MiB. Any crash, sanitizer report or broken
# check fails.
foreach(var KAVUL_SOURCE_DIR FUZZ_BINARY_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(fuzz_dir ${KAVUL_SOURCE_DIR}/tests/fuzz)
set(build_dir ${FUZZ_BINARY_DIR}/build)

if(FUZZ_BUILD)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${fuzz_dir}/project -B ${build_dir} -G Ninja
                -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${FUZZ_CXX}
                -DKAVUL_SOURCE_DIR=${KAVUL_SOURCE_DIR}
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "configuring the fuzz project failed")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build_dir} --parallel 3 RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "building the fuzz targets failed")
    endif()
    return()
endif()

foreach(var FUZZ_TARGET FUZZ_SECONDS FUZZ_SEEDS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# The corpus grows between runs; the seeds are copied in each time.
set(work ${FUZZ_BINARY_DIR}/${FUZZ_TARGET})
set(corpus ${work}/corpus)
file(MAKE_DIRECTORY ${corpus})
file(GLOB seeds ${fuzz_dir}/seeds/${FUZZ_SEEDS}/*)
if(DEFINED FUZZ_EXTRA_SEEDS)
    file(GLOB extra ${KAVUL_SOURCE_DIR}/${FUZZ_EXTRA_SEEDS}/*.json)
    list(APPEND seeds ${extra})
endif()
file(COPY ${seeds} DESTINATION ${corpus})
if(FUZZ_DEEP_JSON)
    # About 400 KB of nesting inside one member, followed by a second member.
    string(REPEAT "[" 200000 open)
    string(REPEAT "]" 200000 close)
    file(WRITE ${corpus}/deep_member.json "{\"Items\":${open}${close},\"TotalRecordCount\":1}")
    string(REPEAT "{\"a\":" 300 objects)
    string(REPEAT "}" 300 ends)
    file(WRITE ${corpus}/deep_objects.json "{\"servers\":[${objects}1${ends}],\"lang\":\"English\"}")
endif()

set(dict)
if(EXISTS ${fuzz_dir}/${FUZZ_SEEDS}.dict)
    set(dict -dict=${fuzz_dir}/${FUZZ_SEEDS}.dict)
endif()
# A temporary folder of the run's own: what a target leaves there is a fault too.
set(tmp ${work}/tmp)
file(REMOVE_RECURSE ${tmp})
file(MAKE_DIRECTORY ${tmp})
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${tmp} ${build_dir}/${FUZZ_TARGET}
            -max_total_time=${FUZZ_SECONDS} -max_len=1048576 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            ${dict} -artifact_prefix=${work}/ ${corpus}
    WORKING_DIRECTORY ${work}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${FUZZ_TARGET} found a fault (exit ${rc}); the input is in ${work}")
endif()
file(GLOB left ${tmp}/*)
if(left)
    message(FATAL_ERROR "${FUZZ_TARGET} left files in the temporary folder: ${left}")
endif()
