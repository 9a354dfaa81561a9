// Start-up as the user sees it, measured from outside the program: runs the command and polls
// the X display every few milliseconds for a mapped top-level window of that process
// (_NET_WM_PID), captures the whole window and reports when it first shows more than one
// colour. The root window is cleared to one colour first, so a window not drawn yet reads as
// blank rather than as the root's pattern. The program is killed once its frame is seen, or
// --linger-ms later: a warm-up run lingers, so that what the program writes to its caches
// from threads of its own after its first frame (Mesa's shader cache) is written, as in a
// run the user keeps open.
//   screen_watch [--poll-ms N] [--timeout-ms N] [--linger-ms N] command [arguments]
// Prints, in milliseconds after the exec:
//   window mapped <ms> ms after exec
//   first non-blank frame <ms> ms after exec
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0; // a window may go away between the query and the capture
}

long windowPid(Display *display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// The mapped top-level window of the process, if any.
Window findWindow(Display *display, pid_t pid, Atom pidAtom)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable
            || attributes.c_class != InputOutput || attributes.width < 64 || attributes.height < 64)
            continue;
        if (windowPid(display, children[i], pidAtom) == pid)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

bool showsMoreThanOneColour(Display *display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool differs = false;
    const unsigned long first = XGetPixel(image, 0, 0) & 0xffffff;
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < image->height && !differs; ++y) {
            const auto *row = reinterpret_cast<const unsigned int *>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x) {
                if ((row[x] & 0xffffff) != first) {
                    differs = true;
                    break;
                }
            }
        }
    } else {
        for (int y = 0; y < image->height && !differs; ++y) {
            for (int x = 0; x < image->width; ++x) {
                if ((XGetPixel(image, x, y) & 0xffffff) != first) {
                    differs = true;
                    break;
                }
            }
        }
    }
    XDestroyImage(image);
    return differs;
}

} // namespace

int main(int argc, char **argv)
{
    int pollMs = 5;
    int timeoutMs = 20000;
    int lingerMs = 0;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--poll-ms") == 0 && first + 1 < argc)
            pollMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--timeout-ms") == 0 && first + 1 < argc)
            timeoutMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--linger-ms") == 0 && first + 1 < argc)
            lingerMs = std::atoi(argv[++first]);
        else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: screen_watch [--poll-ms N] [--timeout-ms N] [--linger-ms N] command [arguments]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_watch: cannot open the X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSync(display, False);

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "screen_watch: cannot run %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }
    if (child < 0)
        return 2;

    Window window = 0;
    int code = 1;
    timespec pause{0, pollMs * 1000000L};
    while (nowMs() - start < timeoutMs) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "screen_watch: the program ended before its first frame\n");
            return 1;
        }
        if (!window) {
            window = findWindow(display, child, pidAtom);
            if (window)
                std::printf("window mapped %.1f ms after exec\n", nowMs() - start);
        }
        // The frame was on screen by the time the capture began.
        const double captured = nowMs();
        if (window && showsMoreThanOneColour(display, window)) {
            std::printf("first non-blank frame %.1f ms after exec\n", captured - start);
            code = 0;
            break;
        }
        nanosleep(&pause, nullptr);
    }
    if (code != 0)
        std::fprintf(stderr, "screen_watch: no frame within %d ms\n", timeoutMs);
    std::fflush(stdout);
    if (code == 0 && lingerMs > 0) {
        const timespec linger{lingerMs / 1000, (lingerMs % 1000) * 1000000L};
        nanosleep(&linger, nullptr);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return code;
}
