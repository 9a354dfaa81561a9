// Entry of the application library. The engine calls kavul_app_main on the UI thread
// before its event loop runs; start-up continues as asynchronous steps from there.
#include "app_root.h"

#include <kavul/app_entry.h>

extern "C" __attribute__((visibility("default"))) int kavul_app_main(KavulAppContext *context)
{
    return app::start(context);
}

// Before Qt starts: work that needs no Qt begins at once (see app::prepare).
extern "C" __attribute__((visibility("default"))) void kavul_app_prepare()
{
    app::prepare();
}

// The application object exists, the view's QML engine not yet: the font list and the theme
// start on threads.
extern "C" __attribute__((visibility("default"))) void kavul_app_application_created()
{
    app::applicationCreated();
}

// The view's QML engine exists, its window not yet: the first screen's compile starts.
extern "C" __attribute__((visibility("default"))) void kavul_app_engine_created(void *qml_engine)
{
    app::engineCreated(static_cast<QQmlEngine *>(qml_engine));
}
