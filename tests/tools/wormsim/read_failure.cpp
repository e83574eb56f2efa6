// Loaded with LD_PRELOAD into the recorder, this makes the file named by WORM_TEST_FAILING_READ fail partway, as a
// file on a failing disk does: its first read gives a few bytes, every later one fails with EIO. Every other read
// goes on as usual.

// This defines read() itself, which the fortified headers would define inline as well.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kBytesBeforeTheFailure = 8;

bool isTheFailingFile(int fd) {
    const char* failing = std::getenv("WORM_TEST_FAILING_READ");
    if (failing == nullptr) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length < 0) return false;
    target[length] = '\0';
    return std::strcmp(target, failing) == 0;
}

int readsOfTheFailingFile = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
    using Read = ssize_t (*)(int, void*, std::size_t);
    static const auto realRead = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    if (isTheFailingFile(fd)) {
        if (readsOfTheFailingFile++ > 0) {
            errno = EIO;
            return -1;
        }
        count = std::min(count, kBytesBeforeTheFailure);
    }
    return realRead(fd, buffer, count);
}
