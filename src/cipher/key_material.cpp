#include "cipher/key_material.h"

#include <string.h>
#include <sys/mman.h>

#include "codepage/code_page.h"

namespace kestrin {

void MakeKeyMaterial(std::string& password, uint8_t key[32], uint8_t startVector[8]) {
    MakeLowerCp1251(password);
    const std::size_t n = password.size();
    for (std::size_t i = 0; i < 32; ++i)
        key[i] = n == 0 ? 0 : static_cast<uint8_t>(password[i % n]);
    for (std::size_t i = 0; i < 8; ++i)
        startVector[i] = key[i];
}

KeyMaterial::KeyMaterial(std::string& password) {
    // Never in swap, where the limit on locked memory allows; else as any memory.
    (void)::mlock(this, sizeof *this);
    MakeKeyMaterial(password, key, startVector);
}

KeyMaterial::~KeyMaterial() {
    ::explicit_bzero(key, sizeof key);
    ::explicit_bzero(startVector, sizeof startVector);
    (void)::munlock(this, sizeof *this);
}

}  // namespace kestrin
