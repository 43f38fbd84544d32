// Throughput of the cipher and the digest, each beside libgcrypt's and nettle's doing the same
// work in the same run. Build with -DKESTRIN_BUILD_BENCH=ON (Release) and run
// build/release/bench/core_bench; compare the bytes_per_second columns row by row.

#include <gcrypt.h>
#include <nettle/gosthash94.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "checksum/file_digest.h"
#include "cipher/block_cipher.h"
#include "cipher/feedback_coding.h"

namespace kestrin {
namespace {

constexpr std::size_t kChunk = 1'000'000;

std::vector<uint8_t> Filled(std::size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t x = 2463534242u;
    for (auto& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return data;
}

const std::vector<uint8_t>& Key() {
    static const std::vector<uint8_t> key = Filled(32);
    return key;
}

void BM_Kestrin_EncryptBlocks(benchmark::State& state) {
    std::vector<uint8_t> data = Filled(kChunk);
    g_pKey = Key().data();
    for (auto _ : state) {
        for (std::size_t i = 0; i < data.size(); i += 8)
            GostEncryptBlock(data.data() + i, data.data() + i);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Kestrin_CfbEncode(benchmark::State& state) {
    std::vector<uint8_t> data = Filled(kChunk);
    for (auto _ : state) {
        GostCfbEncode(data.data(), static_cast<int32_t>(kChunk), Key().data(), Key().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Kestrin_CfbDecode(benchmark::State& state) {
    std::vector<uint8_t> data = Filled(kChunk);
    for (auto _ : state) {
        GostCfbDecode(data.data(), static_cast<int32_t>(kChunk), Key().data(), Key().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Kestrin_Digest(benchmark::State& state) {
    const std::vector<uint8_t> data = Filled(kChunk);
    for (auto _ : state) {
        GostHash94 hash;
        hash.Update(data.data(), data.size());
        benchmark::DoNotOptimize(hash.Finish());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

class GcryptCipher {
public:
    explicit GcryptCipher(int mode) {
        static const bool ready = [] {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
            return true;
        }();
        if (!ready || gcry_cipher_open(&m_handle, GCRY_CIPHER_GOST28147, mode, 0) != 0 ||
            gcry_cipher_setkey(m_handle, Key().data(), 32) != 0)
            std::abort();
    }
    ~GcryptCipher() { gcry_cipher_close(m_handle); }
    GcryptCipher(const GcryptCipher&) = delete;
    GcryptCipher& operator=(const GcryptCipher&) = delete;
    gcry_cipher_hd_t Handle() const { return m_handle; }

private:
    gcry_cipher_hd_t m_handle = nullptr;
};

void BM_Libgcrypt_EncryptBlocks(benchmark::State& state) {
    std::vector<uint8_t> data = Filled(kChunk);
    GcryptCipher cipher(GCRY_CIPHER_MODE_ECB);
    for (auto _ : state) {
        gcry_cipher_encrypt(cipher.Handle(), data.data(), data.size(), nullptr, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void GcryptCfb(benchmark::State& state, bool encrypt) {
    std::vector<uint8_t> data = Filled(kChunk);
    GcryptCipher cipher(GCRY_CIPHER_MODE_CFB);
    for (auto _ : state) {
        gcry_cipher_setiv(cipher.Handle(), Key().data(), 8);
        if (encrypt)
            gcry_cipher_encrypt(cipher.Handle(), data.data(), data.size(), nullptr, 0);
        else
            gcry_cipher_decrypt(cipher.Handle(), data.data(), data.size(), nullptr, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Libgcrypt_CfbEncrypt(benchmark::State& state) {
    GcryptCfb(state, true);
}

void BM_Libgcrypt_CfbDecrypt(benchmark::State& state) {
    GcryptCfb(state, false);
}

void BM_Libgcrypt_Digest(benchmark::State& state) {
    const std::vector<uint8_t> data = Filled(kChunk);
    uint8_t out[32];
    for (auto _ : state) {
        gcry_md_hash_buffer(GCRY_MD_GOSTR3411_94, out, data.data(), data.size());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Nettle_Digest(benchmark::State& state) {
    const std::vector<uint8_t> data = Filled(kChunk);
    uint8_t out[GOSTHASH94_DIGEST_SIZE];
    for (auto _ : state) {
        gosthash94_ctx ctx;
        gosthash94_init(&ctx);
        gosthash94_update(&ctx, data.size(), data.data());
        gosthash94_digest(&ctx, sizeof out, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

BENCHMARK(BM_Kestrin_EncryptBlocks);
BENCHMARK(BM_Libgcrypt_EncryptBlocks);
BENCHMARK(BM_Kestrin_CfbEncode);
BENCHMARK(BM_Libgcrypt_CfbEncrypt);
BENCHMARK(BM_Kestrin_CfbDecode);
BENCHMARK(BM_Libgcrypt_CfbDecrypt);
BENCHMARK(BM_Kestrin_Digest);
BENCHMARK(BM_Nettle_Digest);
BENCHMARK(BM_Libgcrypt_Digest);

}  // namespace
}  // namespace kestrin

BENCHMARK_MAIN();
