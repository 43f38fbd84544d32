/*
 * Keeps secrets out of memory and dumps and keeps the process sane at start: strings are zeroed
 * before they are emptied, closed standard descriptors are refilled from /dev/null, and SIGXFSZ is
 * ignored. SecretHeld objects share one counter under a mutex, so only the first turns dumping off
 * and only the last restores the setting.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace kestrin {

namespace {

std::mutex g_secretsMutex;
int g_secrets = 0;      // SecretHeld objects alive
int g_wasDumpable = 1;  // the setting before the first of them

}  // namespace

void Wipe(std::string& text) {
    // Growing to the capacity first zeroes bytes beyond the current size too: size 3, capacity 15
    // clears all 15.
    text.resize(text.capacity());
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

bool KeepStandardDescriptorsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only EBADF marks a closed descriptor; an open one, or any other failure, is left alone.
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lower numbers are open, so the lowest free one is `fd`.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            return false;
        if (opened != fd) {
            const bool moved = ::dup2(opened, fd) == fd;
            ::close(opened);
            if (!moved)
                return false;
        }
    }
    return true;
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

SecretHeld::SecretHeld() {
    const std::lock_guard lock(g_secretsMutex);
    if (g_secrets++ == 0) {
        const int dumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        // A failed query counts as dumpable, so the last SecretHeld turns dumping back on.
        g_wasDumpable = dumpable < 0 ? 1 : dumpable;
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    }
}

SecretHeld::~SecretHeld() {
    const std::lock_guard lock(g_secretsMutex);
    if (--g_secrets == 0 && g_wasDumpable != 0)
        ::prctl(PR_SET_DUMPABLE, g_wasDumpable, 0, 0, 0);
}

}  // namespace kestrin
