#pragma once

// The file services the core stands on. They are Linux's: unnamed files (O_TMPFILE),
// renameat2, /proc/self/fd; Kestrin is for Linux and tested on x86-64.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrin {

// An open file descriptor that closes itself.
class File {
public:
    File() = default;
    explicit File(int descriptor) : m_fd(descriptor) {}
    File(File&& other) noexcept : m_fd(other.Release()) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    [[nodiscard]] int Descriptor() const { return m_fd; }
    int Release();
    // Closes the file; false when the system reports a failure (a late write error).
    bool Close();

private:
    int m_fd = -1;
};

enum class OpenMode { Read, ReadWrite };

// Opens the existing regular file at `path`, exactly as given (a relative path against the
// current directory). A directory, FIFO, socket or device is refused like a file that cannot
// be opened, without blocking on it. The result is not open on failure (errno tells why).
[[nodiscard]] File OpenRegularFile(const std::string& path, OpenMode mode);

// The length of an open file in bytes, or -1. The file position does not move.
[[nodiscard]] int64_t FileLength(const File& file);

// Reads up to `size` bytes at the current position, retrying short reads until the end of
// the file or an error; returns the count obtained. `*error`, when given, receives the errno
// of a failed read, or 0 when the reads stopped at the end of the file.
[[nodiscard]] std::size_t ReadFull(const File& file, uint8_t* buffer, std::size_t size,
                                   int* error = nullptr);

// Writes `size` bytes at the current position, retrying short writes; returns the count
// written, less than `size` only on an error (a full disk, say), whose errno goes to `*error`
// when given.
[[nodiscard]] std::size_t WriteFull(const File& file, const uint8_t* buffer, std::size_t size,
                                    int* error = nullptr);

// As WriteFull, at `offset`, without moving the file position.
[[nodiscard]] std::size_t WriteFullAt(const File& file, const uint8_t* buffer, std::size_t size,
                                      int64_t offset, int* error = nullptr);

// Whether anything (a link included, followed or not) stands at `path`.
[[nodiscard]] bool PathExists(const std::string& path);

// Whether `path` names a directory, following links.
[[nodiscard]] bool IsDirectory(const std::string& path);

// Which file an open file or a path is: its device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// The file `file` is open on; nothing when the system cannot say.
[[nodiscard]] std::optional<FileId> IdOf(const File& file);

// The file `path` names, following links; nothing when there is none.
[[nodiscard]] std::optional<FileId> IdOfPath(const std::string& path);

// Takes an exclusive advisory lock (flock) on `file` without waiting; false when another
// open file description holds one (errno EWOULDBLOCK) or locking failed. The lock goes with
// the file's last descriptor.
[[nodiscard]] bool TryLockExclusive(const File& file);

// The path by which `file` was opened, with every link resolved, as the system reports it
// (/proc/self/fd); nothing when it cannot.
[[nodiscard]] std::optional<std::string> ResolvedPathOf(const File& file);

// Whether the existing entry at `path` may be replaced by a new file: false (errno EACCES)
// when it is a regular file that its owner marked read-only or that this process may not
// write. Anything else, a missing entry included, may. `*replaced` receives the entry's
// status when it is a regular file, for the new file to take its mode and owner.
[[nodiscard]] bool MayReplace(const std::string& path, std::optional<struct stat>* replaced);

// An output file under construction in the folder of its final name (the text of the name up
// to its last "/"; without one, the current directory). It is made without a name where the
// file system allows (O_TMPFILE), so that nothing of it is left if the process dies; else as a
// temporary ".kestrin-XXXXXX" beside the final name. Mode 0600 until told otherwise. Anything
// not committed is removed when the object ends.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();

    // Creates the file for `finalPath`. False when `finalPath` is a folder or its folder
    // does not take a new file (errno tells why).
    [[nodiscard]] bool Create(const std::string& finalPath);

    // Gives the new file the permission bits of `like` and, where the process may, its owner
    // and group. False when the bits cannot be set (errno tells why).
    [[nodiscard]] bool TakeModeAndOwner(const struct stat& like);

    [[nodiscard]] const File& Output() const { return m_file; }

    enum class CommitResult { Done, WriteFailed, Exists, RenameFailed };

    // Gives the file its final name. With `replace` false an existing final name is kept and
    // the result is Exists; with `replace` the new file takes the name in one step, so the
    // name holds the old file or the new one, never neither. With `flush` the file's data are
    // on the disk before it is named, and the name after (fsync of the file, then of the
    // folder). WriteFailed when flushing or closing reports a write error. errno tells why a
    // commit failed.
    [[nodiscard]] CommitResult Commit(bool replace, bool flush);

private:
    File m_file;
    bool m_unnamed = false;  // O_TMPFILE: no name until committed
    std::string m_folder;    // "" for the current directory, else ends in "/"
    std::string m_tempPath;  // the named temporary, while there is one
    std::string m_finalPath;
};

}  // namespace kestrin
