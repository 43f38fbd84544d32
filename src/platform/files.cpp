#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace kestrin {
namespace {

// Calls `transfer(done, left)` until `size` bytes have passed, the file ends or an error other
// than an interruption; returns the count that passed and puts the failure's errno (0 for the
// end of the file) into `*error` when given.
template <typename Transfer>
std::size_t Repeat(std::size_t size, int* error, Transfer transfer) {
    std::size_t done = 0;
    int failure = 0;
    while (done < size) {
        const ssize_t n = transfer(done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failure = errno;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (error != nullptr)
        *error = failure;
    return done;
}

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether unnamed files can be given a name: linkat() reaches them through /proc.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// A name for a temporary beside the final one: ".kestrin-" and six random letters or digits.
std::string TemporaryName(const std::string& folder) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string name = folder + ".kestrin-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[pick(random)];
    return name;
}

// Flushes the folder's entries to the disk; the name a rename gave is then durable.
void FlushFolder(const std::string& folder) {
    const File dir{
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.IsOpen())
        ::fsync(dir.Descriptor());
}

}  // namespace

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.Release();
    }
    return *this;
}

int File::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool File::Close() {
    if (m_fd < 0)
        return true;
    const int result = ::close(m_fd);
    m_fd = -1;
    return result == 0;
}

File OpenRegularFile(const std::string& path, OpenMode mode) {
    if (path.empty()) {
        errno = ENOENT;
        return File{};
    }
    // O_NONBLOCK so that opening a FIFO with no writer does not hang; cleared once the file
    // is known to be regular.
    const int access = mode == OpenMode::Read ? O_RDONLY : O_RDWR;
    File file{::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (!file.IsOpen())
        return file;
    struct stat st {};
    if (::fstat(file.Descriptor(), &st) != 0)
        return File{};
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return File{};
    }
    const int flags = ::fcntl(file.Descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Descriptor(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return File{};
    return file;
}

int64_t FileLength(const File& file) {
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

std::size_t ReadFull(const File& file, uint8_t* buffer, std::size_t size, int* error) {
    return Repeat(size, error, [&](std::size_t done, std::size_t left) {
        return ::read(file.Descriptor(), buffer + done, left);
    });
}

std::size_t WriteFull(const File& file, const uint8_t* buffer, std::size_t size, int* error) {
    return Repeat(size, error, [&](std::size_t done, std::size_t left) {
        return ::write(file.Descriptor(), buffer + done, left);
    });
}

std::size_t WriteFullAt(const File& file, const uint8_t* buffer, std::size_t size, int64_t offset,
                        int* error) {
    return Repeat(size, error, [&](std::size_t done, std::size_t left) {
        return ::pwrite(file.Descriptor(), buffer + done, left,
                        static_cast<off_t>(offset) + static_cast<off_t>(done));
    });
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<FileId> IdOf(const File& file) {
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::optional<FileId> IdOfPath(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

bool TryLockExclusive(const File& file) {
    for (;;) {
        if (::flock(file.Descriptor(), LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

std::optional<std::string> ResolvedPathOf(const File& file) {
    if (!file.IsOpen())
        return std::nullopt;
    std::string path(4096, '\0');
    const ssize_t n =
        ::readlink(DescriptorPath(file.Descriptor()).c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size() || path[0] != '/')
        return std::nullopt;
    path.resize(static_cast<std::size_t>(n));
    return path;
}

bool MayReplace(const std::string& path, std::optional<struct stat>* replaced) {
    replaced->reset();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    if ((st.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return false;
    }
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    *replaced = st;
    return true;
}

PendingOutput::~PendingOutput() {
    m_file.Close();
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

bool PendingOutput::Create(const std::string& finalPath) {
    if (IsDirectory(finalPath)) {
        errno = EISDIR;
        return false;
    }
    const std::size_t slash = finalPath.rfind('/');
    m_folder = slash == std::string::npos ? std::string{} : finalPath.substr(0, slash + 1);
    m_finalPath = finalPath;
    if (CanNameUnnamedFiles()) {
        const int fd = ::open(m_folder.empty() ? "." : m_folder.c_str(),
                              O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            m_file = File{fd};
            m_unnamed = true;
            return true;
        }
        // File systems without unnamed files answer one of these; any other error is final.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    std::string temp = m_folder + ".kestrin-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_file = File{fd};
    m_tempPath = std::move(temp);
    return true;
}

bool PendingOutput::TakeModeAndOwner(const struct stat& like) {
    const int fd = m_file.Descriptor();
    // Only root may give a file away; anyone may give it a group of their own. Not being
    // allowed is no failure; any other is.
    if (::fchown(fd, like.st_uid, like.st_gid) != 0) {
        if (errno != EPERM)
            return false;
        if (::fchown(fd, static_cast<uid_t>(-1), like.st_gid) != 0 && errno != EPERM)
            return false;
    }
    // After the owner: a change of owner clears the set-user and set-group bits.
    return ::fchmod(fd, like.st_mode & 07777) == 0;
}

PendingOutput::CommitResult PendingOutput::Commit(bool replace, bool flush) {
    if (flush && ::fsync(m_file.Descriptor()) != 0)
        return CommitResult::WriteFailed;
    if (!m_unnamed) {
        if (!m_file.Close())
            return CommitResult::WriteFailed;
        const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
        if (::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_finalPath.c_str(), flags) != 0)
            return errno == EEXIST ? CommitResult::Exists : CommitResult::RenameFailed;
        m_tempPath.clear();
    } else {
        const std::string self = DescriptorPath(m_file.Descriptor());
        if (!replace) {
            // linkat never replaces: an existing name fails it, atomically.
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_finalPath.c_str(),
                         AT_SYMLINK_FOLLOW) != 0)
                return errno == EEXIST ? CommitResult::Exists : CommitResult::RenameFailed;
        } else {
            // A name of its own first, then the rename that replaces the old file in one step.
            std::string temp;
            for (int attempt = 0;; ++attempt) {
                temp = TemporaryName(m_folder);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) ==
                    0)
                    break;
                if (errno != EEXIST || attempt == 100)
                    return CommitResult::RenameFailed;
            }
            m_tempPath = temp;
            if (::rename(temp.c_str(), m_finalPath.c_str()) != 0)
                return CommitResult::RenameFailed;
            m_tempPath.clear();
        }
        if (!m_file.Close()) {
            // The data may be incomplete; a name that did not stand before goes again.
            if (!replace)
                ::unlink(m_finalPath.c_str());
            return CommitResult::WriteFailed;
        }
    }
    if (flush)
        FlushFolder(m_folder);
    return CommitResult::Done;
}

}  // namespace kestrin
