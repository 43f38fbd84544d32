#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrin::test {

// libgcrypt's GOST 28147-89 (its default S-box is the GOST R 34.11-94 test parameter set),
// used only as an independent reference.
std::vector<uint8_t> GcryptEcbEncrypt(const uint8_t key[32], const std::vector<uint8_t>& in);
std::vector<uint8_t> GcryptCfb(bool encrypt, const uint8_t key[32], const uint8_t iv[8],
                               const std::vector<uint8_t>& in);

// A whole file coded as the format codes it, by libgcrypt: every 1,000,000-byte chunk in CFB
// on its own, keyed by `lowerPassword` repeated to 32 bytes, the start vector its first 8.
std::vector<uint8_t> GcryptFileCoding(bool encode, const std::vector<uint8_t>& data,
                                      std::string_view lowerPassword);

}  // namespace kestrin::test
