#pragma once

// The libmpv functions the player calls, one row each: X(field in MpvApi, libmpv symbol).
// The function table and the start-up check program both expand it, so the check resolves
// exactly what the player will.
#define KAVUL_MPV_FUNCTIONS(X)                                                   \
    X(create, mpv_create)                                                        \
    X(initialize, mpv_initialize)                                                \
    X(terminate_destroy, mpv_terminate_destroy)                                  \
    X(set_option_string, mpv_set_option_string)                                  \
    X(error_string, mpv_error_string)                                            \
    X(request_log_messages, mpv_request_log_messages)                            \
    X(observe_property, mpv_observe_property)                                    \
    X(wakeup, mpv_wakeup)                                                        \
    X(wait_event, mpv_wait_event)                                                \
    X(command, mpv_command)                                                      \
    X(command_node, mpv_command_node)                                            \
    X(command_node_async, mpv_command_node_async)                                \
    X(set_property_async, mpv_set_property_async)                                \
    X(get_property, mpv_get_property)                                            \
    X(get_property_string, mpv_get_property_string)                              \
    X(set_property_string, mpv_set_property_string)                              \
    X(free, mpv_free)                                                            \
    X(free_node_contents, mpv_free_node_contents)                                \
    X(render_context_create, mpv_render_context_create)                          \
    X(render_context_set_update_callback, mpv_render_context_set_update_callback) \
    X(render_context_update, mpv_render_context_update)                          \
    X(render_context_render, mpv_render_context_render)                          \
    X(render_context_free, mpv_render_context_free)

// The symbols of the rows, for what resolves them by name.
#define KAVUL_MPV_SYMBOL_NAME(field, symbol) #symbol,
inline constexpr const char *kMpvSymbols[] = {KAVUL_MPV_FUNCTIONS(KAVUL_MPV_SYMBOL_NAME)};
#undef KAVUL_MPV_SYMBOL_NAME
