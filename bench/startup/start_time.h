#pragma once

#include <QEvent>
#include <QTimer>
#include <QObject>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <string>

#include <unistd.h>

// Milliseconds since this process was started, by the kernel's start time of the process
// (clock ticks since boot, so about 10 ms resolution).
inline double millisecondsSinceProcessStart()
{
    std::FILE *stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return -1;
    char buffer[1024];
    const size_t length = std::fread(buffer, 1, sizeof(buffer) - 1, stat);
    std::fclose(stat);
    buffer[length] = '\0';
    // Fields after the command name, which is in parentheses and may hold spaces.
    const std::string text(buffer);
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    unsigned long long startTicks = 0;
    const char *p = text.c_str() + close + 2;
    for (int field = 3; field < 22 && *p; ++field) {
        while (*p && *p != ' ')
            ++p;
        while (*p == ' ')
            ++p;
    }
    std::sscanf(p, "%llu", &startTicks);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

inline void report(const char *what)
{
    std::printf("%s %.1f ms after process start\n", what, millisecondsSinceProcessStart());
    std::fflush(stdout);
}

inline long residentKiB()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return kib;
}

// Prints the figure and leaves at once: tearing down is not part of start-up. With
// KAVUL_IDLE_MS set, the program stays idle that long first and then prints its resident
// memory. Only the first call counts. On the UI thread.
inline void reportAndExit(const char *what)
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    report(what);
    const int idleMs = qEnvironmentVariableIntValue("KAVUL_IDLE_MS");
    if (idleMs <= 0)
        _exit(0);
    QTimer::singleShot(idleMs, [] {
        std::printf("idle RSS %ld KiB\n", residentKiB());
        std::fflush(stdout);
        _exit(0);
    });
}

// Reports "window mapped" at the first expose of any top-level window: the moment the
// window system has put it on screen, whatever it shows yet.
class MappedReporter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed() && !window->parent()) {
                m_done = true;
                report("window mapped");
            }
        }
        return false;
    }

private:
    bool m_done{false};
};
