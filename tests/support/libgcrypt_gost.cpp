#include "support/libgcrypt_gost.h"

#include <gcrypt.h>

#include <algorithm>
#include <stdexcept>

namespace kestrin::test {

namespace {

class Cipher {
public:
    Cipher(int mode, const uint8_t key[32]) {
        static const bool ready = [] {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
            return true;
        }();
        (void)ready;
        if (gcry_cipher_open(&m_handle, GCRY_CIPHER_GOST28147, mode, 0) != 0 ||
            gcry_cipher_setkey(m_handle, key, 32) != 0)
            throw std::runtime_error("libgcrypt GOST 28147-89 unavailable");
    }
    ~Cipher() { gcry_cipher_close(m_handle); }
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;
    gcry_cipher_hd_t Handle() const { return m_handle; }

private:
    gcry_cipher_hd_t m_handle = nullptr;
};

}  // namespace

std::vector<uint8_t> GcryptEcbEncrypt(const uint8_t key[32], const std::vector<uint8_t>& in) {
    Cipher cipher(GCRY_CIPHER_MODE_ECB, key);
    std::vector<uint8_t> out(in.size());
    if (gcry_cipher_encrypt(cipher.Handle(), out.data(), out.size(), in.data(), in.size()) != 0)
        throw std::runtime_error("gcry_cipher_encrypt failed");
    return out;
}

std::vector<uint8_t> GcryptCfb(bool encrypt, const uint8_t key[32], const uint8_t iv[8],
                               const std::vector<uint8_t>& in) {
    Cipher cipher(GCRY_CIPHER_MODE_CFB, key);
    if (gcry_cipher_setiv(cipher.Handle(), iv, 8) != 0)
        throw std::runtime_error("gcry_cipher_setiv failed");
    std::vector<uint8_t> out(in.size());
    if (in.empty())
        return out;
    const auto result = encrypt
        ? gcry_cipher_encrypt(cipher.Handle(), out.data(), out.size(), in.data(), in.size())
        : gcry_cipher_decrypt(cipher.Handle(), out.data(), out.size(), in.data(), in.size());
    if (result != 0)
        throw std::runtime_error("libgcrypt CFB failed");
    return out;
}

std::vector<uint8_t> GcryptFileCoding(bool encode, const std::vector<uint8_t>& data,
                                      std::string_view lowerPassword) {
    constexpr std::size_t kChunk = 1'000'000;  // the format's, stated apart from the program's
    uint8_t key[32];
    for (std::size_t i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(lowerPassword[i % lowerPassword.size()]);
    std::vector<uint8_t> out;
    out.reserve(data.size());
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        const auto first = data.begin() + static_cast<std::ptrdiff_t>(at);
        const std::vector<uint8_t> chunk(
            first, first + static_cast<std::ptrdiff_t>(std::min(kChunk, data.size() - at)));
        const std::vector<uint8_t> coded = GcryptCfb(encode, key, key, chunk);
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

}  // namespace kestrin::test
