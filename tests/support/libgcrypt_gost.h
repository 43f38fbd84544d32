#pragma once

// libgcrypt's GOST 28147-89, whose default S-box is that of the GOST R 34.11-94 test parameter
// set, and its GOST R 34.11-94: the independent reference that the tests compare with and the
// yardstick the benchmarks run beside. Never linked into the program. Keys are 32 bytes and blocks
// 8, in memory order, as the program takes them. A failure inside libgcrypt throws
// std::runtime_error.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct gcry_cipher_handle;

namespace kestrin::test {

// The chunk length of the coded-file format, stated here apart from the program's constant.
inline constexpr std::size_t kFormatChunkSize = 1'000'000;

// One open libgcrypt GOST 28147-89 cipher under one key.
class GcryptGost {
public:
    enum class Mode { Ecb, Cfb };
    GcryptGost(Mode mode, const uint8_t key[32]);
    ~GcryptGost();
    GcryptGost(const GcryptGost&) = delete;
    GcryptGost& operator=(const GcryptGost&) = delete;

    // CFB: starts a new chain from `iv`.
    void SetIv(const uint8_t iv[8]);
    // In place. ECB: `size` a multiple of 8. CFB: goes on with the chain, any size.
    void Encrypt(uint8_t* data, std::size_t size);
    // CFB only, in place.
    void Decrypt(uint8_t* data, std::size_t size);

private:
    gcry_cipher_handle* m_handle = nullptr;
};

std::vector<uint8_t> GcryptEcbEncrypt(const uint8_t key[32], const std::vector<uint8_t>& in);
std::vector<uint8_t> GcryptCfb(bool encrypt, const uint8_t key[32], const uint8_t iv[8],
                               const std::vector<uint8_t>& in);

// The coded-file format by libgcrypt, in place: every kFormatChunkSize bytes of `data` (the
// last piece may be shorter) coded in CFB on their own, each chain from `startVector`.
void GcryptCfbChunks(bool encode, uint8_t* data, std::size_t size, const uint8_t key[32],
                     const uint8_t startVector[8]);
// The same into a copy.
std::vector<uint8_t> GcryptCfbChunks(bool encode, std::vector<uint8_t> data, const uint8_t key[32],
                                     const uint8_t startVector[8]);

// A whole file coded as the program codes it under a password: GcryptCfbChunks keyed by
// `lowerPassword` (already lower-cased, not empty) repeated to 32 bytes, the start vector its
// first 8.
std::vector<uint8_t> GcryptFileCoding(bool encode, const std::vector<uint8_t>& data,
                                      std::string_view lowerPassword);

// libgcrypt's GOST R 34.11-94 (GCRY_MD_GOSTR3411_94, the test parameter set) of `size` bytes
// at `data`: H in memory order, byte 0 first.
void GcryptHash94(const uint8_t* data, std::size_t size, uint8_t out[32]);

}  // namespace kestrin::test
