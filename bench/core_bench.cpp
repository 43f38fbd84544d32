// Throughput of the cipher and the digest, each beside libgcrypt's and nettle's doing the same
// work in the same run. Build with -DKESTRIN_BUILD_BENCH=ON (Release) and run
// build/release/bench/core_bench. After the Google Benchmark rows it prints a summary: each of
// Kestrin's fast paths in MB/s, the yardstick's MB/s from the same run, their ratio and the
// ratio aimed at. The machine is shared, so read the ratios, not the absolute figures.

#include <nettle/gosthash94.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "checksum/digest_step.h"
#include "checksum/file_digest.h"
#include "cipher/block_cipher.h"
#include "cipher/chunk_coding.h"
#include "cipher/feedback_coding.h"
#include "cipher/lane_cipher.h"
#include "support/libgcrypt_gost.h"
#include "support/test_support.h"

namespace kestrin {
namespace {

using test::GcryptGost;

// Bytes per timed pass. 1,000,000 divides by 8 (125,000 cipher blocks) and by 32 (31,250 digest
// blocks), so the block loops below never pass the buffer's end.
constexpr std::size_t kChunk = 1'000'000;

// The same bytes in every run, so figures compare run to run.
std::vector<uint8_t> Filled(std::size_t size) {
    // Seed 1 for the data and seed 2 for the key, so the key bytes differ from the text they code.
    return test::PseudoRandomBytes(size, 1);
}

const std::vector<uint8_t>& Key() {
    // Built on first use and then shared by every row, so making the key is never inside a timed
    // loop.
    static const std::vector<uint8_t> key = test::PseudoRandomBytes(32, 2);
    return key;
}

void BM_Kestrin_EncryptBlocks(benchmark::State& state) {
    std::vector<uint8_t> data = Filled(kChunk);
    // GostEncryptBlock takes no key argument, so the key must be set through g_pKey before the
    // loop.
    g_pKey = Key().data();
    // Each pass encrypts the previous pass's output in place, 8 bytes at a time; only the amount
    // of work matters here.
    for (auto _ : state) {
        for (std::size_t i = 0; i < data.size(); i += 8)
            GostEncryptBlock(data.data() + i, data.data() + i);
        // Makes the compiler treat the buffer's writes as seen, so the loop cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Bytes per second comes from this total; for example 2,000 iterations give 2,000,000,000
    // bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Kestrin_CfbEncode(benchmark::State& state) {
    std::vector<uint8_t> data = Filled(kChunk);
    for (auto _ : state) {
        // The key also serves as the initial vector. The cast to int32_t holds because 1,000,000
        // fits.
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
        // A fresh hash object each pass, so every pass digests one whole 1,000,000-byte message,
        // finish included.
        GostHash94 hash;
        hash.Update(data.data(), data.size());
        benchmark::DoNotOptimize(hash.Finish());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Libgcrypt_EncryptBlocks(benchmark::State& state) {
    std::vector<uint8_t> data = Filled(kChunk);
    // Built outside the loop so that key setup is not timed; ECB codes each 8-byte block on its
    // own, like the Kestrin block loop above.
    GcryptGost cipher(GcryptGost::Mode::Ecb, Key().data());
    for (auto _ : state) {
        cipher.Encrypt(data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

// Shared body of the two libgcrypt CFB rows; `encrypt` picks the direction.
void GcryptCfb(benchmark::State& state, bool encrypt) {
    std::vector<uint8_t> data = Filled(kChunk);
    GcryptGost cipher(GcryptGost::Mode::Cfb, Key().data());
    for (auto _ : state) {
        // Resetting the IV each pass starts CFB from the same vector that Kestrin's calls receive
        // as an argument, so both do the same work.
        cipher.SetIv(Key().data());
        if (encrypt)
            cipher.Encrypt(data.data(), data.size());
        else
            cipher.Decrypt(data.data(), data.size());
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
        test::GcryptHash94(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void BM_Nettle_Digest(benchmark::State& state) {
    const std::vector<uint8_t> data = Filled(kChunk);
    uint8_t out[GOSTHASH94_DIGEST_SIZE];
    for (auto _ : state) {
        // The context is set up per pass, so init, update and digest are all timed, as in the
        // Kestrin digest row.
        gosthash94_ctx ctx;
        gosthash94_init(&ctx);
        gosthash94_update(&ctx, data.size(), data.data());
        gosthash94_digest(&ctx, sizeof out, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

// One call over all 125,000 blocks on the given path, with the key passed explicitly rather than
// through g_pKey.
void BM_Kestrin_BlocksAtOnce(benchmark::State& state, LanePath path) {
    std::vector<uint8_t> data = Filled(kChunk);
    for (auto _ : state) {
        GostEncryptBlocks(Key().data(), data.data(), data.data(), kChunk / 8, path);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

// One thread over `chunks` whole chunks (encoding: side by side, as a file's buffer holds them).
void ChunkCoding(benchmark::State& state, LanePath path, bool encode, std::size_t bytes) {
    std::vector<uint8_t> data = Filled(bytes);
    for (auto _ : state) {
        if (encode)
            CfbEncodeChunks(data.data(), bytes, Key().data(), Key().data(), path);
        else
            CfbDecodeChunks(data.data(), bytes, Key().data(), Key().data(), path);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Kestrin_CfbDecodeChunk(benchmark::State& state, LanePath path) {
    ChunkCoding(state, path, false, kChunk);
}

void BM_Kestrin_CfbEncode16Chunks(benchmark::State& state, LanePath path) {
    // 16 × 1,000,000 bytes in one buffer; the rate is still counted per byte, so it compares with
    // the one-chunk rows.
    ChunkCoding(state, path, true, 16 * kChunk);
}

void BM_Kestrin_CfbEncodeOneChunk(benchmark::State& state, LanePath path) {
    ChunkCoding(state, path, true, kChunk);
}

// Fixed rows, registered statically; each Kestrin row is listed beside its yardsticks so the
// console shows them together.
BENCHMARK(BM_Kestrin_EncryptBlocks);
BENCHMARK(BM_Libgcrypt_EncryptBlocks);
BENCHMARK(BM_Kestrin_CfbEncode);
BENCHMARK(BM_Libgcrypt_CfbEncrypt);
BENCHMARK(BM_Kestrin_CfbDecode);
BENCHMARK(BM_Libgcrypt_CfbDecrypt);
BENCHMARK(BM_Kestrin_Digest);
BENCHMARK(BM_Nettle_Digest);
BENCHMARK(BM_Libgcrypt_Digest);

// The digest's steps alone on one path (GostHash94 uses the fastest).
void BM_Kestrin_DigestSteps(benchmark::State& state, LanePath path) {
    const std::vector<uint8_t> data = Filled(kChunk);
    // H starts at zero and carries over from pass to pass, so each pass continues the chain rather
    // than restarting it.
    uint8_t h[32] = {};
    for (auto _ : state) {
        // 1,000,000 / 32 = 31,250 blocks per pass.
        HashSteps(h, data.data(), kChunk / 32, path);
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kChunk));
}

void RegisterPathBenchmarks() {
    // One row per supported path, named with "/" and the path's name; PrintSummary finds rows by
    // exactly these names.
    for (const LanePath path : SupportedLanePaths()) {
        const std::string suffix = std::string("/") + LanePathName(path);
        benchmark::RegisterBenchmark(("BM_Kestrin_BlocksAtOnce" + suffix).c_str(),
                                     BM_Kestrin_BlocksAtOnce, path);
        benchmark::RegisterBenchmark(("BM_Kestrin_CfbDecodeChunk" + suffix).c_str(),
                                     BM_Kestrin_CfbDecodeChunk, path);
        benchmark::RegisterBenchmark(("BM_Kestrin_CfbEncode16Chunks" + suffix).c_str(),
                                     BM_Kestrin_CfbEncode16Chunks, path);
        benchmark::RegisterBenchmark(("BM_Kestrin_CfbEncodeOneChunk" + suffix).c_str(),
                                     BM_Kestrin_CfbEncodeOneChunk, path);
        benchmark::RegisterBenchmark(("BM_Kestrin_DigestSteps" + suffix).c_str(),
                                     BM_Kestrin_DigestSteps, path);
    }
}

// Keeps every row's bytes per second for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The bytes_per_second counter exists only for rows that called SetBytesProcessed; it
            // is recorded before the console prints.
            const auto found = run.counters.find("bytes_per_second");
            // Only plain runs are kept, not aggregate rows; the rate is stored in decimal MB/s,
            // for example 250,000,000 bytes/s becomes 250.0.
            if (found != run.counters.end() && run.run_type == Run::RT_Iteration)
                m_rates[run.benchmark_name()] = found->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // 0.0 for a row that did not run, for example one left out by --benchmark_filter; PrintSummary
    // treats 0 as missing.
    double Rate(const std::string& name) const {
        const auto found = m_rates.find(name);
        return found == m_rates.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_rates;
};

// One summary row: its label, the row names for Kestrin and the yardstick, and the ratio aimed at
// (printed, never enforced).
struct Goal {
    const char* work;
    std::string ours;
    const char* yardstick;
    double ratio;
};

void PrintSummary(const RecordingReporter& rates) {
    // The summary compares only the fastest path's rows; the other paths' rows appear only in the
    // console table.
    const std::string fastest = std::string("/") + LanePathName(FastestLanePath());
    const Goal goals[] = {
        {"CFB decode, 1,000,000-byte chunks", "BM_Kestrin_CfbDecodeChunk" + fastest,
         "BM_Libgcrypt_CfbDecrypt", 20},
        {"CFB encode, 16 chunks side by side", "BM_Kestrin_CfbEncode16Chunks" + fastest,
         "BM_Libgcrypt_CfbEncrypt", 15},
        {"CFB encode, a single chunk", "BM_Kestrin_CfbEncodeOneChunk" + fastest,
         "BM_Libgcrypt_CfbEncrypt", 1},
        {"digest of one 1,000,000-byte buffer", "BM_Kestrin_Digest", "BM_Nettle_Digest", 3},
    };
    std::printf("\n%-38s %10s %12s %8s %6s\n", "work (one thread)", "ours MB/s", "theirs MB/s",
                "ratio", "goal");
    for (const Goal& g : goals) {
        const double ours = rates.Rate(g.ours), theirs = rates.Rate(g.yardstick);
        // Skipping when either side is missing also keeps ours / theirs from dividing by zero.
        if (ours == 0 || theirs == 0)
            continue;  // filtered out
        // Example: ours 400.0 and theirs 20.0 print a ratio of 20.0x beside a goal of 20x.
        std::printf("%-38s %10.1f %12.1f %7.1fx %5.0fx\n", g.work, ours, theirs, ours / theirs,
                    g.ratio);
    }
    std::printf("paths on this processor:");
    for (const LanePath path : SupportedLanePaths())
        std::printf(" %s", LanePathName(path));
    std::printf(" (fastest: %s)\n", LanePathName(FastestLanePath()));
}

}  // namespace
}  // namespace kestrin

int main(int argc, char** argv) {
    // Takes the library's own flags out of argc/argv; anything left over is unknown and ends the
    // run with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The per-path rows are registered before RunSpecifiedBenchmarks, so they run and are filtered
    // like the static rows.
    kestrin::RegisterPathBenchmarks();
    kestrin::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after all runs, when the reporter holds every rate.
    kestrin::PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
