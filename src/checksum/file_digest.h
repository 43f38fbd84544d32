#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/progress.h"

namespace kestrin {

// GOST R 34.11-94 hash value: word i is bytes 4i..4i+3 of H read little-endian; word 0 is the
// least significant.
struct Digest {
    std::array<uint32_t, 8> words{};
    friend bool operator==(const Digest&, const Digest&) = default;
};

// Incremental GOST R 34.11-94 over a byte stream: 32-byte blocks, the last one zero-filled,
// then the length and control-sum steps. Finish gives the hash of every byte passed to Update
// since construction or the last Finish, and starts over. Holds no allocation; cannot fail.
class GostHash94 {
public:
    void Update(const uint8_t* data, std::size_t size);
    [[nodiscard]] Digest Finish();

private:
    void AbsorbBlock(const uint8_t block[32], std::size_t bytes);

    std::array<uint8_t, 32> m_h{};
    std::array<uint8_t, 32> m_length{};
    std::array<uint8_t, 32> m_sum{};
    std::array<uint8_t, 32> m_pending{};
    std::size_t m_pendingSize = 0;
};

// Why HashFile gave -1.
struct HashFailure {
    bool opened = false;   // false: the file could not be opened; true: a read failed
    bool stopped = false;  // the progress asked to stop
    int error = 0;         // the system's errno, when it gave one
};

// Hashes the whole content of the file at `path` (opened exactly as given): a regular file to
// its end, whatever length it said at the start, or a pipe, FIFO or character device until it
// ends. Returns 0 and fills `digest`; returns -1 with all words zero when the path is empty,
// names nothing that can be opened for reading as such (a folder: EISDIR; a socket:
// kNotRegularFile), a read fails part way (a bad block, a file the system will not read), or a
// regular file changed while it was read (kChangedWhileRead); `*why`, when given, says which.
// `progress`, when given, is told of every block read and asked between blocks, and at every
// wait of a stream, whether to stop.
[[nodiscard]] int HashFile(const std::string& path, Digest& digest, HashFailure* why = nullptr,
                           Progress* progress = nullptr);

// As HashFile, for a file opened already (standard input, say).
[[nodiscard]] int HashInput(InputFile& file, Digest& digest, HashFailure* why = nullptr,
                            Progress* progress = nullptr);

struct FileChecksum {
    int result = -1;  // HashFile's: 0, or -1 when the file cannot be opened or read
    Digest digest;
    HashFailure why;  // when the result is -1
};

// Told that result `index` of HashFiles is final, on the thread that hashed it, as soon as
// it is; for each index once, in no particular order, and all before HashFiles returns.
using ChecksumReady = std::function<void(std::size_t index, const FileChecksum& checksum)>;

// HashFile for every path of `paths`, the files shared out over WorkerThreadCount() threads,
// the calling one included (it alone when no other thread starts); result i belongs to
// paths[i]. `progress`, when given, goes to every HashFile; once it asks to stop, the files not
// yet done get -1 (why.stopped). `ready`, when given, is told of each result as it is done.
// Cannot fail beyond what HashFile reports per file.
[[nodiscard]] std::vector<FileChecksum> HashFiles(const std::vector<std::string>& paths,
                                                  Progress* progress = nullptr,
                                                  const ChecksumReady& ready = {});

// "%08lX" eight times, word 7 first, one blank between: 71 characters.
std::string ChecksumText(const Digest& digest);

}  // namespace kestrin
