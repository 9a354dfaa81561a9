// Entry of the application library. The engine calls kavul_app_main on the UI thread
// before its event loop runs; start-up continues as asynchronous steps from there.
#include "app_root.h"
#include "mpv/mpv_library.h"

#include <kavul/app_entry.h>

extern "C" __attribute__((visibility("default"))) int kavul_app_main(KavulAppContext *context)
{
    return app::start(context);
}

// Before Qt starts: libmpv's check begins at once, and start-up takes its result in its turn.
extern "C" __attribute__((visibility("default"))) void kavul_app_prepare()
{
    mpvlib::startCheck();
}
