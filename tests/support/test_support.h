#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::test {

using Bytes = std::vector<uint8_t>;

// Two hex digits (either case) per byte, first byte first, a last odd digit dropped; throws
// std::invalid_argument on a character that is not a hex digit.
[[nodiscard]] Bytes FromHex(std::string_view hex);
// Two lower-case hex digits per byte, first byte first.
[[nodiscard]] std::string ToHex(const uint8_t* data, std::size_t size);
[[nodiscard]] inline std::string ToHex(const Bytes& bytes) {
    return ToHex(bytes.data(), bytes.size());
}
[[nodiscard]] Bytes BytesOf(std::string_view text);

// Deterministic pseudo-random bytes (xorshift), so large inputs are generated, not committed.
[[nodiscard]] Bytes PseudoRandomBytes(std::size_t size, uint64_t seed);

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    [[nodiscard]] std::string operator/(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

// Makes the current directory `dir` for the life of the object.
class CurrentDirGuard {
public:
    explicit CurrentDirGuard(const std::filesystem::path& dir);
    ~CurrentDirGuard();
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

private:
    std::filesystem::path m_previous;
};

// Whole files, created or truncated; both throw std::runtime_error on a failure.
void WriteFileBytes(const std::string& path, const Bytes& bytes);
[[nodiscard]] Bytes ReadFileBytes(const std::string& path);

// The name of every entry of `dir` (not of its sub-folders), hidden ones included.
[[nodiscard]] std::set<std::string> NamesIn(const std::filesystem::path& dir);

}  // namespace kestrin::test
