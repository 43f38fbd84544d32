#pragma once

#include <cstdint>
#include <vector>

namespace kestrin::test {

// libgcrypt's GOST 28147-89 (its default S-box is the GOST R 34.11-94 test parameter set),
// used only as an independent reference.
std::vector<uint8_t> GcryptEcbEncrypt(const uint8_t key[32], const std::vector<uint8_t>& in);
std::vector<uint8_t> GcryptCfb(bool encrypt, const uint8_t key[32], const uint8_t iv[8],
                               const std::vector<uint8_t>& in);

}  // namespace kestrin::test
