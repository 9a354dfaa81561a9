#!/usr/bin/env bash
# The tests of the framework (store included), the Emby clients, the services, and the DLNA
# and WebDAV clients, built a second time with AddressSanitizer and UndefinedBehaviorSanitizer
# (only those targets, in build-sanitize/) and run there: a finding fails its test. test.sh
# runs it after the main tests, on its display; the compiler cache serves both builds. The
# store's crash test is left out: it counts writer kills within a time budget.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KAVUL_SANITIZE_BUILD_DIR:-build-sanitize}
tests=(
    tst_json tst_http tst_registry
    tst_store tst_secure
    tst_prefs tst_settings_records tst_core_services tst_server_records
    tst_emby_client tst_emby_requests tst_server_api tst_search_across_servers tst_hostile_server
    tst_webdav_client tst_sync_servers
    tst_http_auth tst_webdav_digest
    tst_dlna_control tst_discovery tst_dlna_dialog_state tst_screencast_controller tst_cast_session
)

start=$SECONDS
if [ ! -f "$build/build.ninja" ]; then
    # Optimised a little (ASan's own advice), without the benchmarks.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVUL_SANITIZE=ON \
        -DKAVUL_BUILD_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
fi
cmake --build "$build" --parallel "${KAVUL_JOBS:-$(nproc)}" --target "${tests[@]}"
built=$SECONDS

# Freed memory is overwritten: a use after free inside Qt's own code, which the sanitizer does
# not see, then reads garbage and crashes instead of reading what was there (a coroutine frame
# destroyed inside a signal of a timer it owned passed unseen without it).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23:strict_string_checks=1:detect_stack_use_after_return=0:max_free_fill_size=4096:free_fill_byte=190${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer-leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=23${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
ctest --test-dir "$build" -R "$regex" --output-on-failure --parallel "${KAVUL_JOBS:-$(nproc)}"
echo "sanitized tests: build $((built - start)) s, run $((SECONDS - built)) s"
