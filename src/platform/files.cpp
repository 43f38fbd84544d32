#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/progress.h"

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

// How long a wait on a stream lasts before the stop is asked again: a stop that no signal
// brings (the dialog's Cancel) ends a wait within this time.
constexpr int kStopPollMilliseconds = 100;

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

namespace {

// Opens `path` with `access` and O_NONBLOCK, so that opening a FIFO with no writer does not
// wait, and describes it in `*st`. Nothing (errno set) when it cannot be opened or described.
File OpenWithoutWaiting(const std::string& path, int access, struct stat* st) {
    if (path.empty()) {
        errno = ENOENT;
        return File{};
    }
    File file{::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.IsOpen() && ::fstat(file.Descriptor(), st) != 0)
        return File{};
    return file;
}

// Makes the reads of `file` wait again, once it is known to be a regular file.
bool ClearNonBlocking(const File& file) {
    const int flags = ::fcntl(file.Descriptor(), F_GETFL);
    return flags >= 0 && ::fcntl(file.Descriptor(), F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// The errno for a file that is not regular: a folder, or anything else.
int NotRegularError(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
}

}  // namespace

File OpenRegularFile(const std::string& path, OpenMode mode) {
    struct stat st {};
    File file = OpenWithoutWaiting(path, mode == OpenMode::Read ? O_RDONLY : O_RDWR, &st);
    if (!file.IsOpen())
        return file;
    if (!S_ISREG(st.st_mode)) {
        errno = NotRegularError(st);
        return File{};
    }
    return ClearNonBlocking(file) ? std::move(file) : File{};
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

// The reasons that are the program's own, not the system's.
constexpr std::string_view kNotRegularFileText = "not a regular file";
constexpr std::string_view kChangedWhileReadText = "file changed as it was read";
constexpr std::string_view kSharedFolderText =
    "belongs to another user in a shared folder, not replaced";

std::string ErrorText(int error) {
    switch (error) {
        case kNotRegularFile:
            return std::string(kNotRegularFileText);
        case kChangedWhileRead:
            return std::string(kChangedWhileReadText);
        case kSharedFolder:
            return std::string(kSharedFolderText);
        default:
            return std::strerror(error);
    }
}

bool InputFile::Open(const std::string& path, bool streams) {
    // A stream stays non-blocking: its reads wait in poll().
    File file = OpenWithoutWaiting(path, O_RDONLY, &m_start);
    if (!file.IsOpen())
        return false;
    m_stream = S_ISFIFO(m_start.st_mode) || S_ISCHR(m_start.st_mode);
    if (!S_ISREG(m_start.st_mode) && !(streams && m_stream)) {
        errno = NotRegularError(m_start);
        return false;
    }
    if (!m_stream && !ClearNonBlocking(file))
        return false;
    m_file = std::move(file);
    m_fd = m_file.Descriptor();
    return true;
}

void InputFile::Adopt(int fd) {
    m_file = File{};
    m_fd = fd;
    if (::fstat(fd, &m_start) != 0)
        m_start = {};
    // Anything but a regular file is waited on; so is a descriptor the system cannot describe.
    m_stream = !S_ISREG(m_start.st_mode);
    // A file given half read (by a shell's "read" before the program) is read from there on.
    const off_t at = m_stream ? 0 : ::lseek(fd, 0, SEEK_CUR);
    m_startOffset = at > 0 ? static_cast<uint64_t>(at) : 0;
}

std::size_t InputFile::Read(uint8_t* buffer, std::size_t size, int* error, const Progress* stop) {
    auto stopAsked = [stop] { return stop != nullptr && stop->StopRequested(); };
    std::size_t done = 0;
    *error = 0;
    while (done < size) {
        if (m_stream) {
            // A descriptor shared with others (standard input) may be blocking: read only what
            // poll() says is there, so that no read waits where a stop cannot end it.
            pollfd ready{m_fd, POLLIN, 0};
            const int n = ::poll(&ready, 1, kStopPollMilliseconds);
            if (stopAsked()) {
                *error = EINTR;
                break;
            }
            if (n == 0 || (n < 0 && errno == EINTR))
                continue;
            if (n < 0) {
                *error = errno;
                break;
            }
        }
        const ssize_t n = ::read(m_fd, buffer + done, size - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            if (stopAsked()) {
                *error = EINTR;
                break;
            }
            continue;
        }
        if (n < 0) {
            *error = errno;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool InputFile::HasContent() const {
    uint8_t byte = 0;
    for (;;) {
        const ssize_t n = ::pread(m_fd, &byte, 1, 0);
        if (n >= 0 || errno != EINTR)
            return n != 0;
    }
}

std::optional<int> InputFile::CheckUnchanged(uint64_t bytesRead) const {
    if (m_stream)
        return std::nullopt;
    struct stat now {};
    if (::fstat(m_fd, &now) != 0)
        return errno;
    if (now.st_size != m_start.st_size || now.st_mtim.tv_sec != m_start.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != m_start.st_mtim.tv_nsec)
        return kChangedWhileRead;
    // A file that says it has a length (not one of /proc's) and ended before it.
    if (now.st_size > 0 && m_startOffset + bytesRead < static_cast<uint64_t>(now.st_size))
        return 0;
    return std::nullopt;
}

std::optional<FileId> IdOf(const File& file) {
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0)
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

std::optional<std::string> ResolvedPathOf(const File& file, const std::string& path) {
    if (file.IsOpen()) {
        std::string resolved(4096, '\0');
        const ssize_t n =
            ::readlink(DescriptorPath(file.Descriptor()).c_str(), resolved.data(), resolved.size());
        if (n > 0 && static_cast<std::size_t>(n) < resolved.size() && resolved[0] == '/') {
            resolved.resize(static_cast<std::size_t>(n));
            return resolved;
        }
    }
    // Without /proc, or a path too long for it: the links resolved one by one.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return std::nullopt;
    std::string result{resolved};
    std::free(resolved);
    return result;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

OutputInspection InspectOutput(const std::string& path) {
    OutputInspection result;
    struct stat entry {};
    if (path.empty() || ::lstat(path.c_str(), &entry) != 0)
        return result;
    result.exists = true;
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0) {
        result.directory = S_ISDIR(target.st_mode);
        result.id = FileId{target.st_dev, target.st_ino};
    }
    // In a sticky folder only the file's owner and the folder's may replace it: the kernel
    // refuses anyone else the rename after the work is done, or (root) would give the new
    // content to that other user.
    struct stat folder {};
    if (!result.directory && ::stat(FolderOf(path).c_str(), &folder) == 0 &&
        (folder.st_mode & S_ISVTX) != 0 && entry.st_uid != ::geteuid() &&
        entry.st_uid != folder.st_uid) {
        result.refusal = kSharedFolder;
        return result;
    }
    if (!S_ISREG(entry.st_mode))
        return result;
    if ((entry.st_mode & S_IWUSR) == 0)
        result.refusal = EACCES;
    else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        result.refusal = errno;
    else
        result.replaced = entry;
    return result;
}

PendingOutput::~PendingOutput() {
    m_file.Close();
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

bool PendingOutput::Create(const std::string& finalPath) {
    struct stat st {};
    if (::stat(finalPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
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

namespace {

// Gives the open file `fd` the permission bits of `like` and, where the process may, its owner
// and group. False when the bits cannot be set, or the owner or group could not be set for
// another reason than a lack of permission.
bool TakeModeAndOwner(int fd, const struct stat& like) {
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

bool FlagsRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Gives the file at `from` the new name `to`, which must not exist: in one step where the file
// system can, else as "mv -n" does. 0, or the errno of the failure (EEXIST for a taken name).
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!FlagsRefused(errno))
        return errno;
    // A second name, which an existing name refuses in one step; then the first goes.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST || !(FlagsRefused(errno) || errno == EPERM))
        return errno;
    // No links either (many FUSE file systems): a fresh look, then the rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

PendingOutput::CommitResult PendingOutput::Commit(bool replace, bool flush,
                                                  const struct stat* like) {
    if (like != nullptr && !TakeModeAndOwner(m_file.Descriptor(), *like))
        return CommitResult::RenameFailed;
    if (flush && ::fsync(m_file.Descriptor()) != 0)
        return CommitResult::WriteFailed;
    if (!m_unnamed) {
        if (!m_file.Close())
            return CommitResult::WriteFailed;
        if (replace) {
            if (::rename(m_tempPath.c_str(), m_finalPath.c_str()) != 0)
                return CommitResult::RenameFailed;
        } else if (const int error = RenameNoReplace(m_tempPath, m_finalPath); error != 0) {
            errno = error;
            return error == EEXIST ? CommitResult::Exists : CommitResult::RenameFailed;
        }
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
