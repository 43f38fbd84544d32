#pragma once

#include <cstddef>
#include <cstdint>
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
// the file or an error; returns the count obtained.
[[nodiscard]] std::size_t ReadFull(const File& file, uint8_t* buffer, std::size_t size);

// Writes `size` bytes at the current position, retrying short writes; returns the count
// written, less than `size` only on an error (a full disk, say).
[[nodiscard]] std::size_t WriteFull(const File& file, const uint8_t* buffer, std::size_t size);

// As WriteFull, at `offset`, without moving the file position.
[[nodiscard]] std::size_t WriteFullAt(const File& file, const uint8_t* buffer, std::size_t size,
                                      int64_t offset);

// Whether anything (a link included, followed or not) stands at `path`.
[[nodiscard]] bool PathExists(const std::string& path);

// Whether `path` names a directory, following links.
[[nodiscard]] bool IsDirectory(const std::string& path);

// An output file under construction: a temporary (mode 0600) in the folder of its final name,
// removed unless Commit() renames it into place. The folder is the text of the final name up
// to its last "/"; without one, the current directory.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();

    // Creates the temporary for `finalPath`. False when `finalPath` is a folder or its folder
    // does not take a new file (errno tells why).
    [[nodiscard]] bool Create(const std::string& finalPath);

    [[nodiscard]] const File& Output() const { return m_file; }

    enum class CommitResult { Done, WriteFailed, Exists, RenameFailed };

    // Closes the temporary and renames it over the final name; with `replace` false an
    // existing final name is kept and the result is Exists. WriteFailed when closing reports
    // a late write error.
    [[nodiscard]] CommitResult Commit(bool replace);

private:
    File m_file;
    std::string m_tempPath;
    std::string m_finalPath;
};

}  // namespace kestrin
