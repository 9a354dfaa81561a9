#include "mpv_library.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>

#include <qcoro/qcorosignal.h>

#include <mutex>
#include <optional>
#include <stdexcept>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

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
#define KAVUL_MPV_RESOLVE(field, symbol) resolve(library, api.field, #symbol, missing);
    KAVUL_MPV_FUNCTIONS(KAVUL_MPV_RESOLVE)
#undef KAVUL_MPV_RESOLVE
    if (!missing->isEmpty())
        return std::nullopt;
    return api;
}

// The folder of the library (or program) this code is linked into: data/ for app.so.
QString ownFolder()
{
#if defined(Q_OS_WIN)
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ownFolder), &module)
        || !GetModuleFileNameW(module, path, MAX_PATH))
        return {};
    return QFileInfo(QString::fromWCharArray(path)).absolutePath();
#else
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&ownFolder), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
#endif
}

// The check program's file: the one beside this code's library, else the one in the data
// folder beside a program that links the player itself (tests, benchmarks).
QString checkProgram()
{
#if defined(Q_OS_WIN)
    const QString file = QStringLiteral("libmpv_check.exe");
#else
    const QString file = QStringLiteral("libmpv_check");
#endif
    const QString beside = ownFolder() + QStringLiteral("/") + file;
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/../data/") + file;
    return QFileInfo(data).isExecutable() ? QFileInfo(data).absoluteFilePath() : beside;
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

QCoro::Task<CheckResult> check()
{
    QStringList names;
    {
        std::lock_guard lock(g_lock);
        if (g_api)
            co_return CheckResult{true, {}};
        names = g_names;
    }
    const QString program = checkProgram();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, names, QIODevice::ReadOnly);
    // Not running again both after it ends and when it cannot be started. The signal is
    // queued, so the process is no longer inside its own emission once this resumes.
    while (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::stateChanged);

    const QString output = QString::fromUtf8(process.readAll()).trimmed();
    if (process.error() == QProcess::FailedToStart)
        co_return CheckResult{false, QStringLiteral("the check program %1 cannot be run: %2").arg(program, process.errorString())};
    if (process.exitStatus() == QProcess::CrashExit)
        co_return CheckResult{false, QStringLiteral("the check program crashed: %1").arg(output)};
    if (process.exitCode() != 0) {
        co_return CheckResult{false, output.isEmpty() ? QStringLiteral("the check program failed with code %1").arg(process.exitCode())
                                                      : output};
    }
    co_return CheckResult{true, {}};
}

const MpvApi &api()
{
    QString error;
    if (const MpvApi *table = load(&error))
        return *table;
    throw std::runtime_error("libmpv cannot be loaded: " + error.toStdString());
}

} // namespace mpvlib
