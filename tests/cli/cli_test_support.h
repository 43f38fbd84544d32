#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "support/libgcrypt_gost.h"
#include "support/nettle_gosthash.h"
#include "support/test_support.h"

namespace kestrin::test {

// The coded file by libgcrypt: key = `password` (1251 bytes, lower case) repeated to 32
// bytes, start vector = its first 8, CFB restarted every 1,000,000 bytes.
inline Bytes GcryptCodedFile(const Bytes& plain, const Bytes& password, bool encode = true) {
    uint8_t key[32];
    for (std::size_t i = 0; i < sizeof key; ++i)
        key[i] = password[i % password.size()];
    Bytes out;
    for (std::size_t at = 0; at < plain.size(); at += 1'000'000) {
        const std::size_t n = std::min<std::size_t>(1'000'000, plain.size() - at);
        const Bytes chunk(plain.begin() + static_cast<std::ptrdiff_t>(at),
                          plain.begin() + static_cast<std::ptrdiff_t>(at + n));
        const Bytes coded = GcryptCfb(encode, key, key, chunk);
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

// Every regular file under `dir` with its content, by relative path.
inline std::map<std::string, Bytes> Snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(dir).string()] =
                ReadFileBytes(entry.path().string());
    }
    return files;
}

}  // namespace kestrin::test
