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

// The coded file by libgcrypt under `password` (1251 bytes, lower case).
inline Bytes GcryptCodedFile(const Bytes& plain, const Bytes& password, bool encode = true) {
    return GcryptFileCoding(
        encode, plain,
        std::string_view(reinterpret_cast<const char*>(password.data()), password.size()));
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
