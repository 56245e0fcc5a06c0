/*
 * Resolves every path relative to an open folder descriptor through openat2, which refuses to
 * climb above that folder or pass through any symbolic link while resolving. openFolderBeneath
 * walks a component list one level at a time, optionally creating each folder, and returns an
 * O_PATH descriptor in which files are then opened with openBeneath or created with
 * createTemporaryBeneath.
 */
#include "SafeFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <random>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

int openBeneath(int folder, const char* path, int flags, mode_t mode)
{
    struct open_how how = {};
    how.flags = uint64_t(flags | O_CLOEXEC);
    // openat2 rejects a nonzero mode when O_CREAT is absent, so the mode is cleared in that case.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    do
        fd = syscall(SYS_openat2, folder, path, &how, sizeof how);
    while (fd < 0 && errno == EAGAIN);
    return int(fd);
}

int openFolderBeneath(int root, const std::vector<std::string>& components, size_t count,
                      bool create)
{
    int current = openBeneath(root, ".", O_PATH | O_DIRECTORY, 0);
    for (size_t i = 0; i < count && current >= 0; ++i) {
        const char* part = components[i].c_str();
        // EEXIST is tolerated so existing folders are reused; if the existing name is a symbolic
        // link, the following openBeneath refuses it.
        if (create && mkdirat(current, part, 0777) != 0 && errno != EEXIST) {
            // close may overwrite errno, so the mkdirat error is kept and restored for the caller.
            const int saved = errno;
            close(current);
            errno = saved;
            return -1;
        }
        const int next = openBeneath(current, part, O_PATH | O_DIRECTORY, 0);
        const int saved = errno;
        close(current);
        errno = saved;
        current = next;
    }
    return current;
}

int createTemporaryBeneath(int folder, std::string& name)
{
    static std::mt19937_64 generator{std::random_device{}()};
    // After 100 name collisions it gives up with -1 and errno still EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char text[32];
        snprintf(text, sizeof text, ".tarnwick-%016llx",
                 static_cast<unsigned long long>(generator()));
        const int fd = openBeneath(folder, text, O_WRONLY | O_CREAT | O_EXCL, 0600);
        // Any error other than EEXIST returns at once with -1, and name is still filled.
        if (fd >= 0 || errno != EEXIST) {
            name = text;
            return fd;
        }
    }
    return -1;
}
