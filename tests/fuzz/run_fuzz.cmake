# Configures and builds the fuzz project with clang, then runs the target for FUZZ_SECONDS on
# a corpus seeded from the fixtures. Any crash, sanitizer report or broken round trip fails.
foreach(var KAVUL_SOURCE_DIR FUZZ_BINARY_DIR FUZZ_CXX FUZZ_SECONDS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(fuzz_dir ${KAVUL_SOURCE_DIR}/tests/fuzz)
set(build_dir ${FUZZ_BINARY_DIR}/build)

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${fuzz_dir}/project -B ${build_dir} -G Ninja
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${FUZZ_CXX}
            -DKAVUL_SOURCE_DIR=${KAVUL_SOURCE_DIR}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring the fuzz project failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build_dir} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the fuzz target failed")
endif()

# The corpus grows between runs; the seeds are copied in each time.
set(corpus ${FUZZ_BINARY_DIR}/corpus)
file(MAKE_DIRECTORY ${corpus})
file(GLOB seeds ${fuzz_dir}/seeds/*.json ${KAVUL_SOURCE_DIR}/tests/models/fixtures/*.json)
file(COPY ${seeds} DESTINATION ${corpus})

execute_process(
    COMMAND ${build_dir}/fuzz_records
            -max_total_time=${FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            -dict=${fuzz_dir}/records.dict -artifact_prefix=${FUZZ_BINARY_DIR}/ ${corpus}
    WORKING_DIRECTORY ${FUZZ_BINARY_DIR}
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fuzz target found a fault (exit ${rc}); the input is in ${FUZZ_BINARY_DIR}")
endif()
