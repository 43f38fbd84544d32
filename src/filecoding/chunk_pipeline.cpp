#include "filecoding/chunk_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "cipher/chunk_coding.h"

namespace kestrin {

namespace {

constexpr std::size_t kBatchBytes = ChunkPipeline::kBatchChunks * kCfbChunkSize;

}  // namespace

std::size_t ChunkPipeline::WorkersFor(int64_t length) {
    if (length <= static_cast<int64_t>(kBatchBytes))
        return 0;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 2);
}

bool ChunkPipeline::Allocate(int64_t length, std::size_t workers, std::size_t batchChunks) {
    m_slots.clear();
    m_length = std::max<int64_t>(length, 0);
    const auto batchBytes = static_cast<int64_t>(std::max<std::size_t>(batchChunks, 1) * kCfbChunkSize);
    m_capacity = static_cast<std::size_t>(std::min<int64_t>(m_length, batchBytes));
    m_workers = workers;
    if (m_length == 0)
        return true;
    std::vector<Slot> slots(workers + 1);
    for (Slot& slot : slots) {
        slot.data.reset(new (std::nothrow) uint8_t[m_capacity]);
        if (!slot.data)
            return false;
    }
    m_slots = std::move(slots);
    return true;
}

PipelineResult ChunkPipeline::Run(CodingDirection direction, const uint8_t key[32],
                                  const uint8_t startVector[8], const Reader& read,
                                  const Writer& write) {
    auto code = [&](Slot& slot) {
        if (direction == CodingDirection::Encode)
            CfbEncodeChunks(slot.data.get(), slot.bytes, startVector, key);
        else
            CfbDecodeChunks(slot.data.get(), slot.bytes, startVector, key);
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Slot*> toCode;
    bool stop = false;
    std::vector<std::thread> threads;
    // Declared after what the workers use, so it stops and joins them first on every return.
    struct Joiner {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        std::vector<std::thread>& threads;
        ~Joiner() {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
            for (std::thread& thread : threads)
                thread.join();
        }
    } joiner{mutex, changed, stop, threads};

    auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || !toCode.empty(); });
            if (stop)
                return;
            Slot* slot = toCode.front();
            toCode.pop_front();
            lock.unlock();
            code(*slot);
            lock.lock();
            slot->coded = true;
            changed.notify_all();
        }
    };
    try {
        while (threads.size() < m_workers)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: those that started code, or this thread does.
    }
    const bool codeHere = threads.empty();

    std::vector<Slot*> idle;
    for (Slot& slot : m_slots)
        idle.push_back(&slot);
    std::deque<Slot*> inFlight;  // in file order
    int64_t offset = 0;
    bool readEnded = m_length == 0;
    for (;;) {
        if (!readEnded && !idle.empty()) {
            Slot* slot = idle.back();
            idle.pop_back();
            const auto wanted = static_cast<std::size_t>(std::min<int64_t>(
                static_cast<int64_t>(m_capacity), m_length - offset));
            const std::size_t got = read(slot->data.get(), wanted);
            slot->offset = offset;
            slot->coded = false;
            slot->readFailed = got < wanted;
            slot->bytes = slot->readFailed ? got / kCfbChunkSize * kCfbChunkSize : wanted;
            offset += static_cast<int64_t>(slot->bytes);
            readEnded = slot->readFailed || offset == m_length;
            inFlight.push_back(slot);
            if (codeHere) {
                code(*slot);
                slot->coded = true;
            } else {
                {
                    const std::lock_guard lock(mutex);
                    toCode.push_back(slot);
                }
                changed.notify_all();
            }
            continue;
        }
        if (inFlight.empty())
            return PipelineResult::Done;
        Slot* head = inFlight.front();
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [head] { return head->coded; });
        }
        if (head->bytes > 0 && !write(head->offset, head->data.get(), head->bytes))
            return PipelineResult::WriteFailed;
        if (head->readFailed)
            return PipelineResult::ReadFailed;
        inFlight.pop_front();
        idle.push_back(head);
    }
}

}  // namespace kestrin
