/*
 * Buffers a byte stream into 32-byte blocks for the GOST R 34.11-94 step function while keeping
 * two 256-bit running totals, the message length in bits and the sum of all blocks; Finish hashes
 * the zero-filled tail, then the length, then the sum, and resets the hasher. HashFile opens a
 * path and hands it to HashInput, which reads in 64 KiB chunks into one GostHash94, reports
 * progress, and refuses the result if the file changed while it was read. HashFiles shares paths
 * over threads through one atomic index.
 */
#include "checksum/file_digest.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "checksum/digest_step.h"
#include "checksum/step_internals.h"
#include "cipher/block_cipher.h"
#include "platform/files.h"
#include "platform/threads.h"

namespace kestrin {

namespace {

uint64_t Load64Le(const uint8_t* p) {
    return uint64_t{Load32Le(p)} | uint64_t{Load32Le(p + 4)} << 32;
}

void Store64Le(uint8_t* p, uint64_t v) {
    Store32Le(p, static_cast<uint32_t>(v));
    Store32Le(p + 4, static_cast<uint32_t>(v >> 32));
}

// Adds the 256-bit little-endian `value` to `sum`, modulo 2^256, 64 bits at a time.
void Add256(std::array<uint8_t, 32>& sum, const uint8_t value[32]) {
    uint64_t carry = 0;
    for (std::size_t i = 0; i < 32; i += 8) {
        const uint64_t a = Load64Le(sum.data() + i);
        const uint64_t total = a + Load64Le(value + i);
        const uint64_t withCarry = total + carry;
        // A carry comes from either addition wrapping: a = 2^64-1 plus 1 gives total = 0 < a, so
        // carry 1 goes into the next 64-bit word.
        carry = uint64_t{total < a} + uint64_t{withCarry < total};
        Store64Le(sum.data() + i, withCarry);
    }
}

}  // namespace

void GostHash94::AbsorbBlock(const uint8_t block[32], std::size_t bytes) {
    uint8_t bits[32] = {};
    // At most 32 bytes, so count is at most 256 bits and fits in two bytes: 32 bytes gives bits[0]
    // = 0 and bits[1] = 1.
    const std::size_t count = bytes * 8;
    bits[0] = static_cast<uint8_t>(count);
    bits[1] = static_cast<uint8_t>(count >> 8);
    Add256(m_length, bits);
    Add256(m_sum, block);
    HashSteps(m_h.data(), block, 1);
}

void GostHash94::Update(const uint8_t* data, std::size_t size) {
    // The partial block must be completed and absorbed before any new whole block, or bytes would
    // be hashed out of order.
    if (m_pendingSize > 0) {
        while (size > 0 && m_pendingSize < 32) {
            m_pending[m_pendingSize++] = *data++;
            --size;
        }
        // All input has gone into the pending block and it is still short.
        if (m_pendingSize < 32)
            return;
        AbsorbBlock(m_pending.data(), 32);
        m_pendingSize = 0;
    }
    // Whole blocks go to the step function in runs, so it keeps H in registers between them.
    constexpr std::size_t kRun = 256;
    while (size >= 32) {
        // Each run is at most 256 blocks (8192 bytes), and the length grows by 256 bits per block:
        // a full run adds 65536.
        const std::size_t blocks = std::min(size / 32, kRun);
        for (std::size_t i = 0; i < blocks; ++i)
            Add256(m_sum, data + 32 * i);
        uint8_t bits[32] = {};
        Store64Le(bits, uint64_t{256} * blocks);
        Add256(m_length, bits);
        HashSteps(m_h.data(), data, blocks);
        data += 32 * blocks;
        size -= 32 * blocks;
    }
    // The pending block is empty here and fewer than 32 bytes remain, so they always fit.
    for (; size > 0; --size)
        m_pending[m_pendingSize++] = *data++;
}

Digest GostHash94::Finish() {
    if (m_pendingSize > 0) {
        for (std::size_t i = m_pendingSize; i < 32; ++i)
            m_pending[i] = 0;
        // Only the real byte count enters the length, while the sum and step take the zero-filled
        // block; empty input absorbs no block at all.
        AbsorbBlock(m_pending.data(), m_pendingSize);
        m_pendingSize = 0;
    }
    // Length before control sum, the order the final steps require.
    HashSteps(m_h.data(), m_length.data(), 1);
    HashSteps(m_h.data(), m_sum.data(), 1);
    Digest digest;
    for (std::size_t i = 0; i < 8; ++i)
        digest.words[i] = Load32Le(m_h.data() + 4 * i);
    *this = GostHash94{};
    return digest;
}

int HashFile(const std::string& path, Digest& digest, HashFailure* why, Progress* progress) {
    // Zeroed first, so every failure leaves all eight words zero.
    digest = Digest{};
    HashFailure failure;
    auto fail = [&] {
        if (why != nullptr)
            *why = failure;
        return -1;
    };
    InputFile file;
    if (!file.Open(path, true)) {
        failure.error = errno;
        return fail();
    }
    return HashInput(file, digest, why, progress);
}

int HashInput(InputFile& file, Digest& digest, HashFailure* why, Progress* progress) {
    digest = Digest{};
    HashFailure failure;
    failure.opened = true;
    auto fail = [&] {
        if (why != nullptr)
            *why = failure;
        return -1;
    };
    GostHash94 hash;
    std::vector<uint8_t> buffer(1 << 16);
    uint64_t total = 0;
    for (;;) {
        if (progress != nullptr && progress->StopRequested()) {
            failure.stopped = true;
            return fail();
        }
        int error = 0;
        const std::size_t n = file.Read(buffer.data(), buffer.size(), &error, progress);
        // An interrupted read counts as a stop only when the progress asks for one; otherwise
        // EINTR is reported as an error below.
        if (error == EINTR && progress != nullptr && progress->StopRequested()) {
            failure.stopped = true;
            return fail();
        }
        if (error != 0) {
            failure.error = error;
            return fail();
        }
        hash.Update(buffer.data(), n);
        total += n;
        if (progress != nullptr)
            progress->Advance(n);
        // A short read, including zero bytes, ends the stream.
        if (n < buffer.size())
            break;
    }
    // A file that changed while it was read has no checksum: no line, but the failure.
    if (const auto change = file.CheckUnchanged(total)) {
        failure.error = *change;
        return fail();
    }
    digest = hash.Finish();
    return 0;
}

std::vector<FileChecksum> HashFiles(const std::vector<std::string>& paths, Progress* progress,
                                    const ChecksumReady& ready) {
    std::vector<FileChecksum> results(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add gives each index to exactly one thread, so results[i] has a single writer.
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            results[i].result = HashFile(paths[i], results[i].digest, &results[i].why, progress);
            if (ready)
                ready(i, results[i]);
        }
    };
    const std::size_t helpers = paths.size() < 2 ? 0 : WorkerThreadCount() - 1;
    std::vector<std::jthread> threads;  // joined on every way out
    // If starting a thread fails part way, the threads already started keep working alongside this
    // one.
    try {
        while (threads.size() < helpers)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No second thread: this one hashes every file.
    }
    work();
    // Clearing joins the jthreads, so every result is final before it is returned.
    threads.clear();
    return results;
}

std::string ChecksumText(const Digest& digest) {
    // 71 characters plus the terminating null.
    char text[72];
    std::snprintf(
        text, sizeof text, "%08lX %08lX %08lX %08lX %08lX %08lX %08lX %08lX",
        static_cast<unsigned long>(digest.words[7]), static_cast<unsigned long>(digest.words[6]),
        static_cast<unsigned long>(digest.words[5]), static_cast<unsigned long>(digest.words[4]),
        static_cast<unsigned long>(digest.words[3]), static_cast<unsigned long>(digest.words[2]),
        static_cast<unsigned long>(digest.words[1]), static_cast<unsigned long>(digest.words[0]));
    return text;
}

}  // namespace kestrin
