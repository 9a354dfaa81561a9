#include "mpv_library.h"

#include "libmpv_check_record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <QSocketNotifier>

#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

namespace mpvlib {
namespace {

std::mutex g_lock;
QStringList g_names = defaultLibraryNames();
std::optional<MpvApi> g_api;
QString g_error;
// The names whose check passed at an earlier start, by its record, with nothing changed since.
std::optional<QStringList> g_remembered;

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

#if defined(Q_OS_WIN)
const QString kCheckFile = QStringLiteral("libmpv_check.exe");
#else
const QString kCheckFile = QStringLiteral("libmpv_check");
#endif

// The check program's file: the one beside this code's library, else the one in the data
// folder beside a program that links the player itself (tests, benchmarks).
QString checkProgram()
{
    const QString beside = ownFolder() + QStringLiteral("/") + kCheckFile;
    if (QFileInfo(beside).isExecutable() || !QCoreApplication::instance())
        return beside;
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/../data/") + kCheckFile;
    return QFileInfo(data).isExecutable() ? QFileInfo(data).absoluteFilePath() : beside;
}

std::vector<std::string> encodedNames(const QStringList &names)
{
    std::vector<std::string> encoded;
    for (const QString &name : names)
        encoded.push_back(QFile::encodeName(name).toStdString());
    return encoded;
}

// The check program's arguments: the record to write when it passes, then the names.
QStringList checkArguments(const QStringList &names)
{
    const std::string record = record::defaultPath();
    QStringList arguments;
    if (!record.empty())
        arguments << QStringLiteral("--record") << QFile::decodeName(QByteArray::fromStdString(record));
    return arguments + names;
}

// What a finished run of the check program says.
CheckResult checkOutcome(bool crashed, int exitCode, const QString &output)
{
    if (crashed)
        return CheckResult{false, QStringLiteral("the check program crashed: %1").arg(output)};
    if (exitCode != 0) {
        return CheckResult{false, output.isEmpty() ? QStringLiteral("the check program failed with code %1").arg(exitCode)
                                                   : output};
    }
    return CheckResult{true, {}};
}

#if !defined(Q_OS_WIN)
// A run of the check program started by startCheck(): its process and the read end of the
// pipe that is its standard output and error.
struct EarlyCheck
{
    QStringList names;
    pid_t pid{-1};
    int output{-1};
};
std::optional<EarlyCheck> g_early; // under g_lock
constexpr std::chrono::milliseconds kExitWait{10};

// Reaps a run whose result nobody will read.
void discard(const EarlyCheck &run)
{
    kill(run.pid, SIGKILL);
    waitpid(run.pid, nullptr, 0);
    close(run.output);
}

// The run's output to its end, then its exit, without blocking the thread.
QCoro::Task<CheckResult> finish(EarlyCheck run)
{
    QByteArray output;
    {
        QSocketNotifier readable(run.output, QSocketNotifier::Read);
        for (;;) {
            char buffer[4096];
            const ssize_t n = read(run.output, buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                co_await qCoro(&readable, &QSocketNotifier::activated);
                continue;
            }
            break; // end of the output, or an error reading it
        }
    }
    close(run.output);
    // The program ends right after its output, so its exit is waited for here for a few
    // milliseconds: start-up then goes on in this turn of the event loop, before the window's
    // first exposure. Past that, it is polled without blocking.
    int status = 0;
    pid_t reaped = 0;
    QElapsedTimer waited;
    waited.start();
    while ((reaped = waitpid(run.pid, &status, WNOHANG)) == 0 && waited.elapsed() < kExitWait.count())
        usleep(200);
    while (reaped == 0) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        reaped = waitpid(run.pid, &status, WNOHANG);
    }
    if (reaped < 0)
        co_return CheckResult{false, QStringLiteral("the check program was lost: %1").arg(QString::fromLocal8Bit(strerror(errno)))};
    const QString text = QString::fromUtf8(output).trimmed();
    co_return checkOutcome(WIFSIGNALED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1, text);
}
#endif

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
    if (!g_api) {
        g_names = std::move(names);
        g_remembered.reset();
    }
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

void startCheck()
{
#if !defined(Q_OS_WIN)
    std::lock_guard lock(g_lock);
    if (g_api || g_early || g_remembered)
        return;
    // A few hundred stat() calls against loading two hundred libraries in a process beside
    // the toolkit's own start.
    if (record::holds(record::defaultPath(), encodedNames(g_names))) {
        g_remembered = g_names;
        return;
    }
    const QByteArray program = QFile::encodeName(checkProgram());
    if (access(program.constData(), X_OK) != 0)
        return; // check() runs it its own way and reports why it cannot
    std::vector<QByteArray> arguments{program};
    for (const QString &argument : checkArguments(g_names))
        arguments.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe[1]);
    if (error != 0) {
        close(pipe[0]);
        return;
    }
    fcntl(pipe[0], F_SETFL, fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
    g_early = EarlyCheck{g_names, pid, pipe[0]};
#endif
}

QCoro::Task<CheckResult> check()
{
    QStringList names;
#if !defined(Q_OS_WIN)
    std::optional<EarlyCheck> early;
#endif
    {
        std::lock_guard lock(g_lock);
        if (g_api || (g_remembered && *g_remembered == g_names))
            co_return CheckResult{true, {}};
        names = g_names;
#if !defined(Q_OS_WIN)
        early = std::exchange(g_early, std::nullopt);
#endif
    }
#if !defined(Q_OS_WIN)
    if (early && early->names == names)
        co_return co_await finish(std::move(*early));
    if (early)
        discard(*early);
#endif
    const QString program = checkProgram();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, checkArguments(names), QIODevice::ReadOnly);
    // Not running again both after it ends and when it cannot be started. The signal is
    // queued, so the process is no longer inside its own emission once this resumes.
    while (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::stateChanged);

    const QString output = QString::fromUtf8(process.readAll()).trimmed();
    if (process.error() == QProcess::FailedToStart)
        co_return CheckResult{false, QStringLiteral("the check program %1 cannot be run: %2").arg(program, process.errorString())};
    co_return checkOutcome(process.exitStatus() == QProcess::CrashExit, process.exitCode(), output);
}

const MpvApi &api()
{
    QString error;
    if (const MpvApi *table = load(&error))
        return *table;
    throw std::runtime_error("libmpv cannot be loaded: " + error.toStdString());
}

} // namespace mpvlib
