#pragma once

#include "filecoding/commands.h"
#include "filecoding/notifier.h"
#include "platform/progress.h"
#include "ui/batch_plan.h"
#include "ui/worker_progress.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrin {

// One batch of Encode or Decode on a thread of its own: EncodeFile or DecodeFile for every
// item in order, in one CodingBatch, with `password` lower-cased where it stands. Only an
// item planned as Risk::Replaces may replace an existing copy, so a copy that appeared after
// the plan was made is refused rather than replaced. Failures go to `notifier`
// from the worker thread, which waits until each call returns. RequestStop stops the run at
// the next chunk: the file in work is left as it was before it began and later files are not
// started. `finished` runs on the worker thread once the last call has returned; the caller
// then reads the outcome. The owner must not touch `password` from Start until `finished`.
class CodingRun {
public:
    // A snapshot of the run for a progress display, safe to take from any thread.
    struct State {
        std::size_t file = 0;  // index of the item in work, or of the last one
        std::size_t files = 0;
        uint64_t bytesDone = 0;  // of every item up to the one in work, and of that one
        uint64_t bytesTotal = 0;
        bool stopRequested = false;
    };

    CodingRun(Command command, std::vector<BatchItem> items, std::string& password,
              Notifier& notifier, std::function<void()> finished);
    // Stops the run and waits for the worker; the notifier must let a waiting call return.
    ~CodingRun();
    CodingRun(const CodingRun&) = delete;
    CodingRun& operator=(const CodingRun&) = delete;

    void Start();
    void RequestStop();

    [[nodiscard]] State Snapshot() const;
    [[nodiscard]] const std::vector<BatchItem>& Items() const { return m_items; }
    // After `finished`: whether a stop kept some item from being coded whole.
    [[nodiscard]] bool Stopped() const { return m_stopped; }

    // After `finished`: what became of the items.
    struct Outcome {
        std::size_t coded = 0;
        std::size_t failed = 0;
        std::optional<std::size_t> stoppedIn;  // the item a stop left as it was (in work or next)
        std::size_t notStarted = 0;
    };
    [[nodiscard]] const Outcome& Result() const { return m_outcome; }

private:
    void Work();

    const Command m_command;
    const std::vector<BatchItem> m_items;
    uint64_t m_bytesTotal = 0;
    std::string& m_password;
    Notifier& m_notifier;
    std::function<void()> m_finished;
    WorkerProgress m_watch;  // the bytes of the file in work
    std::atomic<std::size_t> m_current{0};
    std::atomic<uint64_t> m_bytesBefore{0};
    std::atomic<bool> m_stopped{false};
    Outcome m_outcome;      // the worker's until `finished`
    std::jthread m_thread;  // last: joined before the members it uses go
};

}  // namespace kestrin
