#pragma once

// libmpv, loaded at run time: the program starts (and reports a missing libmpv itself) on a
// machine without it, and any libmpv of the same client API (2.x) serves. The wrapper calls
// libmpv only through this table.

#include <mpv/client.h>
#include <mpv/render.h>

#include <QString>
#include <QStringList>

struct MpvApi
{
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminate_destroy;
    decltype(&mpv_set_option_string) set_option_string;
    decltype(&mpv_error_string) error_string;
    decltype(&mpv_request_log_messages) request_log_messages;
    decltype(&mpv_observe_property) observe_property;
    decltype(&mpv_wakeup) wakeup;
    decltype(&mpv_wait_event) wait_event;
    decltype(&mpv_command) command;
    decltype(&mpv_command_node) command_node;
    decltype(&mpv_command_node_async) command_node_async;
    decltype(&mpv_set_property_async) set_property_async;
    decltype(&mpv_get_property) get_property;
    decltype(&mpv_get_property_string) get_property_string;
    decltype(&mpv_set_property_string) set_property_string;
    decltype(&mpv_free) free;
    decltype(&mpv_free_node_contents) free_node_contents;
    decltype(&mpv_render_context_create) render_context_create;
    decltype(&mpv_render_context_set_update_callback) render_context_set_update_callback;
    decltype(&mpv_render_context_update) render_context_update;
    decltype(&mpv_render_context_render) render_context_render;
    decltype(&mpv_render_context_free) render_context_free;
};

namespace mpvlib {

// The file names tried in order: libmpv.so.2 on Linux, libmpv-2.dll or mpv-2.dll on Windows.
QStringList defaultLibraryNames();
// Replaces the names tried by the next load that has not yet succeeded (tests).
void setLibraryNames(QStringList names);

// Loads libmpv and resolves every function of the table, once per process. Null when the
// library or one of its functions is missing; `error` then says which.
const MpvApi *load(QString *error = nullptr);
// Loads libmpv and resolves every function of the table as load() does, then unloads it
// again (when load() has not kept it): the program learns at start-up that the player can
// run, without keeping libmpv's libraries resident while nothing plays. Thread-safe. False,
// with the reason in `error`, when it cannot be loaded.
bool check(QString *error = nullptr);
// The loaded table; throws std::runtime_error with the reason when libmpv cannot be loaded.
const MpvApi &api();

} // namespace mpvlib
