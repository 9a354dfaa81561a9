#pragma once

// libmpv, loaded at run time: the program starts (and reports a missing libmpv itself) on a
// machine without it, and any libmpv of the same client API (2.x) serves. The wrapper calls
// libmpv only through this table.

#include "mpv_functions.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#define KAVUL_MPV_FIELD(field, symbol) decltype(&symbol) field;
struct MpvApi
{
    KAVUL_MPV_FUNCTIONS(KAVUL_MPV_FIELD)
};
#undef KAVUL_MPV_FIELD

namespace mpvlib {

// The file names tried in order: libmpv.so.2 on Linux, libmpv-2.dll or mpv-2.dll on Windows.
QStringList defaultLibraryNames();
// Replaces the names tried by the next load that has not yet succeeded (tests).
void setLibraryNames(QStringList names);

// Loads libmpv and resolves every function of the table, once per process. Null when the
// library or one of its functions is missing; `error` then says which.
const MpvApi *load(QString *error = nullptr);

struct CheckResult
{
    bool loadable{false};
    QString reason; // why not, when it is not
};
// Learns whether load() would succeed, without loading libmpv into this process: the check
// program beside the application library tries the same names and functions in a process
// of its own, awaited without blocking. There, libmpv's libraries load on another core,
// and this process's threads never wait behind the dynamic loader's lock, which a load
// holds throughout; nor do they stay resident while nothing plays. True at once when
// load() has succeeded already.
// The check started by startCheck() is the one awaited, when it tried the same names.
QCoro::Task<CheckResult> check();
// Starts the check program at once, before the Qt application exists (the application
// library's prepare hook); check() then awaits that run instead of starting its own. A check
// that passes leaves a record of what it loaded in the user's cache folder: while every file
// in it is unchanged, the next start's check passes at once, without the program. Does
// nothing when a check is under way, when libmpv is loaded, where the program cannot be
// started this way (Windows) or when it cannot be found.
void startCheck();

// The loaded table; throws std::runtime_error with the reason when libmpv cannot be loaded.
const MpvApi &api();

} // namespace mpvlib
