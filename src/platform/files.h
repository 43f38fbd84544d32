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

// Test hook: after `bytes` more bytes have passed through ReadFull in this process, every
// read comes up short, as when a file shrinks under the reader. Negative turns it off.
void SetReadLimitForTesting(int64_t bytes);

// Writes `size` bytes at the current position, retrying short writes; returns the count
// written, less than `size` only on an error (a full disk, say).
[[nodiscard]] std::size_t WriteFull(const File& file, const uint8_t* buffer, std::size_t size);

// As WriteFull, at `offset`, without moving the file position.
[[nodiscard]] std::size_t WriteFullAt(const File& file, const uint8_t* buffer, std::size_t size,
                                      int64_t offset);

}  // namespace kestrin
