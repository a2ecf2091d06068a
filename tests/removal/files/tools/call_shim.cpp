// Preloaded into a run to stop it at one system call: counts the calls that
// change files (and the opens and closes between them) and, at the one
// numbered SHIM_AT, kills the process (SHIM_ACTION=kill, the default) or
// stops it for the test to let go later (SHIM_ACTION=stop). SHIM_CALLS, a
// comma-separated list of names, counts only those calls.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long counted = 0;

bool watched(const char* name) {
    const char* list = std::getenv("SHIM_CALLS");
    if (list == nullptr || *list == '\0') return true;
    const std::size_t length = std::strlen(name);
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ',';
        const bool ends = at[length] == ',' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

void before(const char* name) {
    if (!watched(name)) return;
    const char* at = std::getenv("SHIM_AT");
    if (at == nullptr || ++counted != std::atol(at)) return;
    const char* action = std::getenv("SHIM_ACTION");
    ::kill(::getpid(), action != nullptr && std::strcmp(action, "stop") == 0 ? SIGSTOP : SIGKILL);
}

// open and openat pass a mode only where they create a file.
bool takesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

#define SHIM(ret, name, params, args)                                      \
    extern "C" ret name params {                                           \
        static auto real = next<ret(*) params>(#name);                     \
        before(#name);                                                     \
        return real args;                                                  \
    }

SHIM(ssize_t, write, (int fd, const void* data, size_t size), (fd, data, size))
SHIM(ssize_t, pwrite, (int fd, const void* data, size_t size, off_t offset), (fd, data, size, offset))
SHIM(ssize_t, pwrite64, (int fd, const void* data, size_t size, off_t offset), (fd, data, size, offset))
SHIM(int, ftruncate, (int fd, off_t size), (fd, size))
SHIM(int, ftruncate64, (int fd, off_t size), (fd, size))
SHIM(int, fsync, (int fd), (fd))
SHIM(int, fdatasync, (int fd), (fd))
SHIM(int, rename, (const char* from, const char* to), (from, to))
SHIM(int, renameat, (int fromFolder, const char* from, int toFolder, const char* to),
     (fromFolder, from, toFolder, to))
SHIM(int, renameat2, (int fromFolder, const char* from, int toFolder, const char* to, unsigned flags),
     (fromFolder, from, toFolder, to, flags))
SHIM(int, unlink, (const char* path), (path))
SHIM(int, unlinkat, (int folder, const char* path, int flags), (folder, path, flags))
SHIM(int, linkat, (int fromFolder, const char* from, int toFolder, const char* to, int flags),
     (fromFolder, from, toFolder, to, flags))
SHIM(int, fremovexattr, (int fd, const char* name), (fd, name))
SHIM(int, fchmod, (int fd, mode_t mode), (fd, mode))
SHIM(int, fchown, (int fd, uid_t owner, gid_t group), (fd, owner, group))
SHIM(int, fsetxattr, (int fd, const char* name, const void* value, size_t size, int flags),
     (fd, name, value, size, flags))
SHIM(int, fallocate, (int fd, int mode, off_t offset, off_t size), (fd, mode, offset, size))
SHIM(int, fallocate64, (int fd, int mode, off_t offset, off_t size), (fd, mode, offset, size))
SHIM(int, close, (int fd), (fd))
SHIM(int, flock, (int fd, int operation), (fd, operation))

#define OPEN_SHIM(name, params, args)                  \
    extern "C" int name params {                       \
        static auto real = next<int(*) params>(#name); \
        mode_t mode = 0;                               \
        if (takesMode(flags)) {                        \
            va_list rest;                              \
            va_start(rest, flags);                     \
            mode = va_arg(rest, mode_t);               \
            va_end(rest);                              \
        }                                              \
        before(#name);                                 \
        return real args;                              \
    }

OPEN_SHIM(open, (const char* path, int flags, ...), (path, flags, mode))
OPEN_SHIM(openat, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))
