/*
 * Wraps libgcrypt's GOST 28147-89 cipher and GOST R 34.11-94 hash behind small calls. Each
 * GcryptGost owns one libgcrypt cipher handle, opened and keyed in the constructor and closed in
 * the destructor. The free functions build a cipher per call, copy the input and code the copy.
 * GcryptFileCoding derives key and start vector from a password and hands them to GcryptCfbChunks.
 * Initialize runs before any cipher is opened and before any hash.
 */
#include "support/libgcrypt_gost.h"

#include <gcrypt.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kestrin::test {

namespace {

// Any non-zero libgcrypt error becomes a std::runtime_error naming the step and libgcrypt's own
// text.
void Check(gcry_error_t error, const char* what) {
    if (error != 0)
        throw std::runtime_error(std::string("libgcrypt: ") + what + ": " + gcry_strerror(error));
}

void Initialize() {
    // The static local makes the library set-up run once per process, even when several threads
    // reach it first.
    static const bool ready = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)ready;
}

}  // namespace

GcryptGost::GcryptGost(Mode mode, const uint8_t key[32]) {
    Initialize();
    Check(gcry_cipher_open(&m_handle, GCRY_CIPHER_GOST28147,
                           mode == Mode::Ecb ? GCRY_CIPHER_MODE_ECB : GCRY_CIPHER_MODE_CFB, 0),
          "GOST 28147-89 unavailable");
    // The constructor has not finished, so the destructor will not run; a failed setkey must close
    // the open handle here and rethrow.
    try {
        Check(gcry_cipher_setkey(m_handle, key, 32), "setkey");
    } catch (...) {
        gcry_cipher_close(m_handle);
        throw;
    }
}

GcryptGost::~GcryptGost() {
    gcry_cipher_close(m_handle);
}

void GcryptGost::SetIv(const uint8_t iv[8]) {
    Check(gcry_cipher_setiv(m_handle, iv, 8), "setiv");
}

void GcryptGost::Encrypt(uint8_t* data, std::size_t size) {
    // An empty buffer makes no call to libgcrypt.
    if (size > 0)
        Check(gcry_cipher_encrypt(m_handle, data, size, nullptr, 0), "encrypt");
}

void GcryptGost::Decrypt(uint8_t* data, std::size_t size) {
    if (size > 0)
        Check(gcry_cipher_decrypt(m_handle, data, size, nullptr, 0), "decrypt");
}

std::vector<uint8_t> GcryptEcbEncrypt(const uint8_t key[32], const std::vector<uint8_t>& in) {
    GcryptGost cipher(GcryptGost::Mode::Ecb, key);
    std::vector<uint8_t> out = in;
    cipher.Encrypt(out.data(), out.size());
    return out;
}

std::vector<uint8_t> GcryptCfb(bool encrypt, const uint8_t key[32], const uint8_t iv[8],
                               const std::vector<uint8_t>& in) {
    GcryptGost cipher(GcryptGost::Mode::Cfb, key);
    cipher.SetIv(iv);
    std::vector<uint8_t> out = in;
    if (encrypt)
        cipher.Encrypt(out.data(), out.size());
    else
        cipher.Decrypt(out.data(), out.size());
    return out;
}

void GcryptCfbChunks(bool encode, uint8_t* data, std::size_t size, const uint8_t key[32],
                     const uint8_t startVector[8]) {
    GcryptGost cipher(GcryptGost::Mode::Cfb, key);
    // For 2,500,000 bytes this gives pieces of 1,000,000, 1,000,000 and 500,000 bytes, each coded
    // separately.
    for (std::size_t at = 0; at < size; at += kFormatChunkSize) {
        const std::size_t length = std::min(kFormatChunkSize, size - at);
        // The chain restarts from startVector for every piece; without this, the second piece
        // would carry on from the first and no longer match the format.
        cipher.SetIv(startVector);
        if (encode)
            cipher.Encrypt(data + at, length);
        else
            cipher.Decrypt(data + at, length);
    }
}

std::vector<uint8_t> GcryptCfbChunks(bool encode, std::vector<uint8_t> data, const uint8_t key[32],
                                     const uint8_t startVector[8]) {
    GcryptCfbChunks(encode, data.data(), data.size(), key, startVector);
    return data;
}

std::vector<uint8_t> GcryptFileCoding(bool encode, const std::vector<uint8_t>& data,
                                      std::string_view lowerPassword) {
    uint8_t key[32];
    // `lowerPassword` must not be empty, since its size is the divisor; "abc" gives the key bytes
    // a, b, c, a, b, c and so on for 32 bytes.
    for (std::size_t i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(lowerPassword[i % lowerPassword.size()]);
    // The key doubles as the start vector, so the vector is the key's first 8 bytes ("abcabcab"
    // for "abc").
    return GcryptCfbChunks(encode, data, key, key);
}

void GcryptHash94(const uint8_t* data, std::size_t size, uint8_t out[32]) {
    Initialize();
    gcry_md_hash_buffer(GCRY_MD_GOSTR3411_94, out, data, size);
}

}  // namespace kestrin::test
