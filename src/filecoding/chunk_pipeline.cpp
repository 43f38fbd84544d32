#include "filecoding/chunk_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <stop_token>
#include <system_error>
#include <thread>

#include "cipher/chunk_coding.h"
#include "platform/threads.h"

namespace kestrin {

namespace {

void Code(CodingDirection direction, uint8_t* data, std::size_t bytes, const uint8_t key[32],
          const uint8_t startVector[8]) {
    if (direction == CodingDirection::Encode)
        CfbEncodeChunks(data, bytes, startVector, key);
    else
        CfbDecodeChunks(data, bytes, startVector, key);
}

}  // namespace

ChunkPipeline::Plan ChunkPipeline::PlanFor(int64_t length, CodingDirection direction) {
    // Encoding wants 16 chunks side by side, one per lane; decoding codes chunk by chunk, so
    // smaller batches let more of them be read ahead and written back in the same memory.
    Plan plan;
    plan.batchChunks = direction == CodingDirection::Encode ? 16 : 8;
    if (length >= 0 && length <= static_cast<int64_t>(plan.batchChunks * kChunkSize))
        return plan;
    plan.workers = WorkerThreadCount();
    plan.batches = direction == CodingDirection::Encode ? 3 : 6;
    return plan;
}

bool ChunkPipeline::Allocate(int64_t length, const Plan& plan) {
    m_slots.clear();
    // Whole chunks, so that every batch but the last ends on a chunk's end; a file whose length
    // was not known, or that says 0 (as those of /proc), gets one batch.
    const std::size_t batchChunks = std::max<std::size_t>(plan.batchChunks, 1);
    const std::size_t chunks = length <= 0 ? batchChunks
                                           : static_cast<std::size_t>(std::min<int64_t>(
                                                 (length + static_cast<int64_t>(kChunkSize) - 1) /
                                                     static_cast<int64_t>(kChunkSize),
                                                 static_cast<int64_t>(batchChunks)));
    m_capacity = chunks * kChunkSize;
    m_workers = plan.workers;
    std::vector<Slot> slots(plan.workers == 0 ? 1 : std::max<std::size_t>(plan.batches, 1));
    for (Slot& slot : slots) {
        slot.data.reset(new (std::nothrow) uint8_t[m_capacity]);
        if (!slot.data)
            return false;
    }
    m_slots = std::move(slots);
    return true;
}

void ChunkPipeline::ReadInto(Slot& slot, const Reader& read) const {
    bool failed = false;
    const std::size_t got = read(slot.data.get(), m_capacity, failed);
    slot.coded = false;
    slot.readFailed = failed;
    slot.last = failed || got < m_capacity;
    slot.bytes = failed ? got / kChunkSize * kChunkSize : got;
}

PipelineResult ChunkPipeline::RunHere(CodingDirection direction, const uint8_t key[32],
                                      const uint8_t startVector[8], const Reader& read,
                                      const Writer& write) {
    Slot& slot = m_slots.front();
    do {
        ReadInto(slot, read);
        Code(direction, slot.data.get(), slot.bytes, key, startVector);
        if (slot.bytes > 0 && !write(slot.data.get(), slot.bytes))
            return PipelineResult::WriteFailed;
        if (slot.readFailed)
            return PipelineResult::ReadFailed;
    } while (!slot.last);
    return PipelineResult::Done;
}

PipelineResult ChunkPipeline::Run(CodingDirection direction, const uint8_t key[32],
                                  const uint8_t startVector[8], const Reader& read,
                                  const Writer& write) {
    if (m_slots.empty())
        return PipelineResult::ReadFailed;
    if (m_workers == 0)
        return RunHere(direction, key, startVector, read, write);

    std::mutex mutex;
    // _any, so that a thread's wait ends when its jthread is asked to stop; a request to stop
    // comes before any work left.
    std::condition_variable_any changed;
    std::deque<Slot*> idle;      // free for the reader
    std::deque<Slot*> toCode;    // read, waiting for a worker
    std::deque<Slot*> inFlight;  // read, in file order, until written
    bool readDone = false;
    for (Slot& slot : m_slots)
        idle.push_back(&slot);

    auto reader = [&](std::stop_token stop) {
        for (bool last = false; !last;) {
            Slot* slot;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, stop, [&] { return !idle.empty(); });
                if (stop.stop_requested())
                    return;
                slot = idle.front();
                idle.pop_front();
            }
            ReadInto(*slot, read);
            last = slot->last;
            {
                const std::lock_guard lock(mutex);
                toCode.push_back(slot);
                inFlight.push_back(slot);
                readDone = last;
            }
            changed.notify_all();
        }
    };
    auto worker = [&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, stop, [&] { return !toCode.empty(); });
            if (stop.stop_requested())
                return;
            Slot* slot = toCode.front();
            toCode.pop_front();
            lock.unlock();
            Code(direction, slot->data.get(), slot->bytes, key, startVector);
            lock.lock();
            slot->coded = true;
            changed.notify_all();
        }
    };

    // Declared after everything the threads use, so that on every return they go first: each
    // jthread is asked to stop, which ends its wait, and is joined. The reader goes before the
    // workers, so it reads nothing more while they are joined.
    std::vector<std::jthread> workers;
    std::jthread reading;
    try {
        workers.reserve(m_workers);
        while (workers.size() < m_workers)
            workers.emplace_back(worker);
        // The reader starts last: should any thread fail to start, nothing has been read yet,
        // so this thread can do it all from the start while the idle workers wait to be
        // stopped.
        reading = std::jthread(reader);
    } catch (const std::system_error&) {
        return RunHere(direction, key, startVector, read, write);
    }

    for (;;) {
        Slot* head;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock,
                         [&] { return inFlight.empty() ? readDone : inFlight.front()->coded; });
            if (inFlight.empty())
                return PipelineResult::Done;
            head = inFlight.front();
        }
        if (head->bytes > 0 && !write(head->data.get(), head->bytes))
            return PipelineResult::WriteFailed;
        if (head->readFailed)
            return PipelineResult::ReadFailed;
        {
            const std::lock_guard lock(mutex);
            inFlight.pop_front();
            idle.push_back(head);
        }
        changed.notify_all();
    }
}

}  // namespace kestrin
