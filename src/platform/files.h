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

// Reasons of this program's own for a failure, beside the system's errno values (which are
// positive): what ErrorText words them as.
inline constexpr int kNotRegularFile = -1;    // "not a regular file"
inline constexpr int kChangedWhileRead = -2;  // "file changed as it was read"
inline constexpr int kSharedFolder = -3;      // "belongs to another user in a shared folder"

// The text of an errno value or of one of the reasons above.
[[nodiscard]] std::string ErrorText(int error);

// Opens the existing regular file at `path`, exactly as given (a relative path against the
// current directory). A directory (errno EISDIR), FIFO, socket or device (errno
// kNotRegularFile) is refused without blocking on it. The result is not open on failure (errno
// tells why).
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

// A file read once from its start to its end, as a careful reader takes it: a regular file is
// read until the system says it ends, whatever its length was at the start (a file in /proc
// says 0), and is watched for change; a pipe, FIFO or character device is a stream, read until
// its writer closes it, waiting with poll() so that a stop ends the wait.
class InputFile {
public:
    // Opens `path` for reading. With `streams`, a FIFO (without waiting for a writer) or a
    // character device is taken as a stream; without, or for a socket or block device, the
    // result is false with errno kNotRegularFile; a folder gives EISDIR.
    [[nodiscard]] bool Open(const std::string& path, bool streams);
    // Reads the open descriptor `fd` (standard input), which stays open afterwards.
    void Adopt(int fd);

    [[nodiscard]] const File& Handle() const { return m_file; }
    [[nodiscard]] bool IsStream() const { return m_stream; }
    // Whether a regular file has a first byte, whatever length it says; the position stays.
    [[nodiscard]] bool HasContent() const;
    // The length at the start, an estimate; -1 for a stream.
    [[nodiscard]] int64_t LengthAtStart() const { return m_stream ? -1 : m_start.st_size; }

    // Reads up to `size` bytes, fewer only at the end, on a failure or on a stop; returns the
    // count obtained. `*error` receives 0 at the end, the errno of a failed read, or EINTR when
    // `stop` (asked at every wait and interruption) wanted the reading to end.
    [[nodiscard]] std::size_t Read(uint8_t* buffer, std::size_t size, int* error,
                                   const class Progress* stop);

    // After the whole file was read, `bytesRead` bytes in all: nothing when it is as it was at
    // the start; else the reason to give for it: kChangedWhileRead when a regular file's length
    // or modification time changed meanwhile, 0 when the reads ended before the length the file
    // still has (a read that came up short), the errno when it cannot be described.
    [[nodiscard]] std::optional<int> CheckUnchanged(uint64_t bytesRead) const;

private:
    File m_file;
    int m_fd = -1;
    bool m_stream = false;
    uint64_t m_startOffset = 0;  // where reading began
    struct stat m_start {};
};

// Which file an open file or a path is: its device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// The file `file` is open on; nothing when the system cannot say.
[[nodiscard]] std::optional<FileId> IdOf(const File& file);

// What stands at the name an output is to take, and whether it may be replaced.
struct OutputInspection {
    bool exists = false;       // anything, a link included, followed or not
    bool directory = false;    // a folder, following links
    std::optional<FileId> id;  // the file it names, following links
    // When it is a regular file: its status, for the new file to take its mode and owner.
    std::optional<struct stat> replaced;
    // 0 when it may be replaced (or nothing stands there); else why not: EACCES for a file
    // that its owner marked read-only or that this process may not write, kSharedFolder for
    // a file in a sticky folder (as /tmp) that belongs to neither this user nor the folder's
    // owner (the kernel's protected_regular rule, applied whatever its setting).
    int refusal = 0;
};
[[nodiscard]] OutputInspection InspectOutput(const std::string& path);

// The folder part of `path` as a name for messages: "." for a name without one.
[[nodiscard]] std::string FolderOf(const std::string& path);

// Takes an exclusive advisory lock (flock) on `file` without waiting; false when another
// open file description holds one (errno EWOULDBLOCK) or locking failed. The lock goes with
// the file's last descriptor.
[[nodiscard]] bool TryLockExclusive(const File& file);

// The path of the file `path` names, every link resolved: as the system reports it for the
// open `file` (/proc/self/fd), else by realpath(); nothing when neither can (errno tells why).
[[nodiscard]] std::optional<std::string> ResolvedPathOf(const File& file, const std::string& path);

// An output file under construction in the folder of its final name (the text of the name up
// to its last "/"; without one, the current directory). It is made without a name where the
// file system allows (O_TMPFILE), so that nothing of it is left if the process dies; else as a
// temporary ".kestrin-XXXXXX" beside the final name. It is owner-only (mode 0600) until its
// commit. Anything not committed is removed when the object ends.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();

    // Creates the file for `finalPath`. False when `finalPath` is a folder or its folder
    // does not take a new file (errno tells why).
    [[nodiscard]] bool Create(const std::string& finalPath);

    [[nodiscard]] const File& Output() const { return m_file; }

    enum class CommitResult { Done, WriteFailed, Exists, RenameFailed };

    // Gives the file its final name. With `like`, the file first takes the permission bits of
    // `like` and, where the process may, its owner and group: only now, so that until this
    // moment nobody but the caller can read it. With `replace` false an existing final name is
    // kept and the result is Exists; with `replace` the new file takes the name in one step,
    // so the name holds the old file or the new one, never neither. With `flush` the file's
    // data are on the disk before it is named, and the name after (fsync of the file, then of
    // the folder). WriteFailed when flushing or closing reports a write error. errno tells why
    // a commit failed.
    //
    // Where the file system refuses renameat2's flags (NFS, FUSE, older ZFS: EINVAL, ENOSYS),
    // a new name is made by linkat() of the temporary, which fails on an existing name, then
    // the temporary goes; where linkat() is refused too, by a rename after a fresh look that
    // the name is free, as "mv -n" does.
    [[nodiscard]] CommitResult Commit(bool replace, bool flush, const struct stat* like = nullptr);

private:
    File m_file;
    bool m_unnamed = false;  // O_TMPFILE: no name until committed
    std::string m_folder;    // "" for the current directory, else ends in "/"
    std::string m_tempPath;  // the named temporary, while there is one
    std::string m_finalPath;
};

}  // namespace kestrin
