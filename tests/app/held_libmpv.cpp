// A stand-in for libmpv whose load stops inside the dynamic loader until the test lets it
// go: its constructor opens the FIFO named by KAVUL_TEST_HOLD_FIFO and reads it to its end.
// It has none of libmpv's functions, so a check that loads it fails once it is let go.
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void holdTheLoad()
{
    const char *fifo = std::getenv("KAVUL_TEST_HOLD_FIFO");
    if (!fifo)
        return;
    const int fd = open(fifo, O_RDONLY); // waits for the test to open the other end
    if (fd < 0)
        return;
    char byte;
    while (read(fd, &byte, 1) > 0) {
    }
    close(fd);
}

} // namespace
