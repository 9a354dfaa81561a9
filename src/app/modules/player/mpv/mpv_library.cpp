#include "mpv_library.h"

#include <QLibrary>

#include <mutex>
#include <optional>
#include <stdexcept>

namespace mpvlib {
namespace {

std::mutex g_lock;
QStringList g_names = defaultLibraryNames();
std::optional<MpvApi> g_api;
QString g_error;

template <typename F>
bool resolve(QLibrary &library, F &slot, const char *name, QString *missing)
{
    slot = reinterpret_cast<F>(library.resolve(name));
    if (!slot && missing->isEmpty())
        *missing = QString::fromLatin1(name);
    return slot != nullptr;
}

std::optional<MpvApi> resolveAll(QLibrary &library, QString *missing)
{
    MpvApi api{};
    resolve(library, api.create, "mpv_create", missing);
    resolve(library, api.initialize, "mpv_initialize", missing);
    resolve(library, api.terminate_destroy, "mpv_terminate_destroy", missing);
    resolve(library, api.set_option_string, "mpv_set_option_string", missing);
    resolve(library, api.error_string, "mpv_error_string", missing);
    resolve(library, api.request_log_messages, "mpv_request_log_messages", missing);
    resolve(library, api.observe_property, "mpv_observe_property", missing);
    resolve(library, api.wakeup, "mpv_wakeup", missing);
    resolve(library, api.wait_event, "mpv_wait_event", missing);
    resolve(library, api.command, "mpv_command", missing);
    resolve(library, api.command_node, "mpv_command_node", missing);
    resolve(library, api.command_node_async, "mpv_command_node_async", missing);
    resolve(library, api.set_property_async, "mpv_set_property_async", missing);
    resolve(library, api.get_property, "mpv_get_property", missing);
    resolve(library, api.get_property_string, "mpv_get_property_string", missing);
    resolve(library, api.set_property_string, "mpv_set_property_string", missing);
    resolve(library, api.free, "mpv_free", missing);
    resolve(library, api.free_node_contents, "mpv_free_node_contents", missing);
    resolve(library, api.render_context_create, "mpv_render_context_create", missing);
    resolve(library, api.render_context_set_update_callback, "mpv_render_context_set_update_callback", missing);
    resolve(library, api.render_context_update, "mpv_render_context_update", missing);
    resolve(library, api.render_context_render, "mpv_render_context_render", missing);
    resolve(library, api.render_context_free, "mpv_render_context_free", missing);
    if (!missing->isEmpty())
        return std::nullopt;
    return api;
}

} // namespace

QStringList defaultLibraryNames()
{
#if defined(Q_OS_WIN)
    return {QStringLiteral("libmpv-2.dll"), QStringLiteral("mpv-2.dll")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("libmpv.2.dylib")};
#else
    return {QStringLiteral("libmpv.so.2")};
#endif
}

void setLibraryNames(QStringList names)
{
    std::lock_guard lock(g_lock);
    if (!g_api)
        g_names = std::move(names);
}

namespace {

// The first of the names whose library loads and whose table resolves, loaded, with its
// table; null with the reasons of every name when none does. Called under g_lock.
QLibrary *openFirst(std::optional<MpvApi> *api, QString *error)
{
    QStringList reasons;
    for (const QString &name : std::as_const(g_names)) {
        auto *library = new QLibrary(name);
        if (!library->load()) {
            reasons << library->errorString();
            delete library;
            continue;
        }
        QString missing;
        *api = resolveAll(*library, &missing);
        if (*api)
            return library;
        reasons << name + QStringLiteral(": function ") + missing + QStringLiteral(" missing");
        library->unload();
        delete library;
    }
    *error = reasons.isEmpty() ? QStringLiteral("no libmpv file name to try") : reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

const MpvApi *load(QString *error)
{
    std::lock_guard lock(g_lock);
    // Kept loaded for the life of the process: the table points into it.
    if (!g_api)
        openFirst(&g_api, &g_error);
    if (!g_api && error)
        *error = g_error;
    return g_api ? &*g_api : nullptr;
}

bool check(QString *error)
{
    std::lock_guard lock(g_lock);
    if (g_api)
        return true;
    std::optional<MpvApi> api;
    QString reason;
    QLibrary *library = openFirst(&api, &reason);
    if (!library) {
        if (error)
            *error = reason;
        return false;
    }
    library->unload();
    delete library;
    return true;
}

const MpvApi &api()
{
    QString error;
    if (const MpvApi *table = load(&error))
        return *table;
    throw std::runtime_error("libmpv cannot be loaded: " + error.toStdString());
}

} // namespace mpvlib
