/* What the engine hands the application library's entry. */
#ifndef KAVUL_APP_ENTRY_H
#define KAVUL_APP_ENTRY_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KavulAppContext
{
    int argc;
    const char *const *argv;  /* UTF-8, the host's arguments without the program path */
    const char *assets_path;  /* UTF-8 */
    void *qml_engine;         /* QQmlEngine* of the view */
    void *window;             /* QQuickWindow*, the view */
    /* The application calls this once its first screen is in the view; the engine then
     * draws the first frame. */
    void (*content_ready)(struct KavulAppContext *context);
    void *engine_private;
} KavulAppContext;

/* The entry every application library exports. Non-zero means start-up failed. */
typedef int (*KavulAppEntry)(KavulAppContext *context);
#define KAVUL_APP_ENTRY_SYMBOL "kavul_app_main"

/* Optional. The engine calls it right after loading the library, before the toolkit's
 * application object exists, so that work needing no toolkit (a helper process, say)
 * starts while the toolkit starts. It may be called once per view created; it must not
 * use the toolkit. */
typedef void (*KavulAppPrepare)(void);
#define KAVUL_APP_PREPARE_SYMBOL "kavul_app_prepare"

/* Optional. The engine calls it once the toolkit's application object exists and before
 * the view's QML engine does, so that work needing the application object (the system's
 * font list, say) starts on a thread of the application's while the engine is created. */
typedef void (*KavulAppApplicationCreated)(void);
#define KAVUL_APP_APPLICATION_CREATED_SYMBOL "kavul_app_application_created"

/* Optional. The engine calls it once the view's QML engine (a QQmlEngine*) exists and
 * before the view's window does, so that the application can start compiling its first
 * screen on the engine's loader thread while the window and its graphics start. */
typedef void (*KavulAppEngineCreated)(void *qml_engine);
#define KAVUL_APP_ENGINE_CREATED_SYMBOL "kavul_app_engine_created"

#ifdef __cplusplus
}
#endif

#endif
