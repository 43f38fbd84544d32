/*
 * Picks a block-cipher path by processor features and routes to its kernel. LoadKey turns the 32
 * key bytes into the eight little-endian words every kernel takes. LanePathSupported queries the
 * processor, FastestLanePath caches its first answer, and KernelFor maps a path to its kernel
 * without checking support, so callers pass only supported paths. GostEncryptBlocks loads the key
 * and then dispatches; GostEncryptFourUnder takes words already split per key and dispatches
 * directly.
 */
#include "cipher/lane_cipher.h"

#include "cipher/block_cipher.h"
#include "cipher/lane_kernels.h"

namespace kestrin {

void lanes::LoadKey(const uint8_t key[32], uint32_t words[8]) {
    for (std::size_t j = 0; j < 8; ++j)
        words[j] = Load32Le(key + 4 * j);
}

bool LanePathSupported(LanePath path) {
    switch (path) {
        case LanePath::Scalar:
            return true;
#if defined(__x86_64__)
        case LanePath::Avx2:
            // Queries the running processor, not the build flags, so one binary reports per
            // machine.
            return __builtin_cpu_supports("avx2");
        case LanePath::Avx512:
            // All four extensions are needed because the AVX-512 kernel relies on each of them.
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
#else
        case LanePath::Avx2:
        case LanePath::Avx512:
            return false;  // the vector kernels are built for x86-64 only
#endif
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

LanePath FastestLanePath() {
    // A function-local static is initialised once, on first call, even with concurrent callers;
    // later calls return the cached pick.
    static const LanePath fastest = LanePathSupported(LanePath::Avx512) ? LanePath::Avx512
                                    : LanePathSupported(LanePath::Avx2) ? LanePath::Avx2
                                                                        : LanePath::Scalar;
    return fastest;
}

std::vector<LanePath> SupportedLanePaths() {
    std::vector<LanePath> paths;
    // The list order fixes the result order, so Scalar comes first.
    for (LanePath path : {LanePath::Scalar, LanePath::Avx2, LanePath::Avx512})
        if (LanePathSupported(path))
            paths.push_back(path);
    return paths;
}

const char* LanePathName(LanePath path) {
    switch (path) {
        case LanePath::Scalar:
            return "scalar";
        case LanePath::Avx2:
            return "avx2";
        case LanePath::Avx512:
            return "avx512";
    }
    return "?";
}

namespace lanes {

const Kernel& KernelFor(LanePath path) {
#if defined(__x86_64__)
    switch (path) {
        case LanePath::Avx2:
            return Avx2Kernel();
        case LanePath::Avx512:
            return Avx512Kernel();
        case LanePath::Scalar:
            // Scalar breaks out so that it shares the fallback below.
            break;
    }
#else
    static_cast<void>(path);
#endif
    // Scalar, and every path on other architectures, ends here.
    return ScalarKernel();
}

}  // namespace lanes

void GostEncryptBlocks(const uint8_t key[32], const uint8_t* in, uint8_t* out, std::size_t count,
                       LanePath path) {
    uint32_t words[8];
    lanes::LoadKey(key, words);
    lanes::KernelFor(path).encryptBlocks(words, in, out, count);
}

void GostEncryptFourUnder(const uint32_t keyWords[8][4], uint32_t n1[4], uint32_t n2[4],
                          LanePath path) {
    // keyWords is already split into words per key, so no LoadKey step is needed.
    lanes::KernelFor(path).encryptFour(keyWords, n1, n2);
}

}  // namespace kestrin
