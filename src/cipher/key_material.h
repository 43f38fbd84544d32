#pragma once

#include <cstdint>
#include <string>

namespace kestrin {

// Lower-cases `password` in place (Windows-1251 case table) and repeats its bytes from the
// first to fill the 32-byte key and the 8-byte start vector, which therefore equals key[0..7].
// A password over 32 bytes contributes its first 32 only. An empty password gives an all-zero
// key and start vector (callers never pass one). Cannot fail.
void MakeKeyMaterial(std::string& password, uint8_t key[32], uint8_t startVector[8]);

// Key material made by MakeKeyMaterial (so `password` is lower-cased where it stands), kept
// out of swap (mlock) where the process's limit allows, and wiped when it goes out of scope,
// whichever way the scope is left.
class KeyMaterial {
public:
    explicit KeyMaterial(std::string& password);
    ~KeyMaterial();
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;

    uint8_t key[32];
    uint8_t startVector[8];
};

}  // namespace kestrin
