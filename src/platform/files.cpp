#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kestrin {
namespace {

// Calls `transfer(done, left)` until `size` bytes have passed, the file ends or an error other
// than an interruption; returns the count that passed.
template <typename Transfer>
std::size_t Repeat(std::size_t size, Transfer transfer) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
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

std::size_t ReadFull(const File& file, uint8_t* buffer, std::size_t size) {
    return Repeat(size, [&](std::size_t done, std::size_t left) {
        return ::read(file.Descriptor(), buffer + done, left);
    });
}

std::size_t WriteFull(const File& file, const uint8_t* buffer, std::size_t size) {
    return Repeat(size, [&](std::size_t done, std::size_t left) {
        return ::write(file.Descriptor(), buffer + done, left);
    });
}

std::size_t WriteFullAt(const File& file, const uint8_t* buffer, std::size_t size, int64_t offset) {
    return Repeat(size, [&](std::size_t done, std::size_t left) {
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
    std::string temp = slash == std::string::npos ? std::string{} : finalPath.substr(0, slash + 1);
    temp += ".kestrin-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_file = File{fd};
    m_tempPath = std::move(temp);
    m_finalPath = finalPath;
    return true;
}

PendingOutput::CommitResult PendingOutput::Commit(bool replace) {
    if (!m_file.Close())
        return CommitResult::WriteFailed;
    const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_finalPath.c_str(), flags) != 0)
        return errno == EEXIST ? CommitResult::Exists : CommitResult::RenameFailed;
    m_tempPath.clear();
    return CommitResult::Done;
}

}  // namespace kestrin
