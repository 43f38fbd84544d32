#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "platform/progress.h"

namespace kestrin {

// The progress of a run over `paths` on one line of `err`, redrawn in place ("\r") at most
// five times a second and cleared when the run ends:
//   file 2 of 5  crcopy_big.bin  37%  812 MB/s  0:04 left
// (a file whose length is not known, standard input, shows the megabytes done instead of the
// percent and time left). Drawn when `mode` is On, or when it is Auto, `errDescriptor` is a
// terminal and the run has taken more than a second; never when Off. The width is the
// terminal's, else 80 columns; a long name is shortened from its left.
//
// It is the run's Progress: Advance may be called from several threads at once (hashing
// threads), and stop requests are those of `stop` (the run's StopOnSignals), when given.
// Whatever else the run writes on the line's terminal goes through WriteAbove, so that the
// line never stands in the way of standard output or of a message.
class ProgressLine final : public Progress {
public:
    // `paths` are the run's files, in order; with `dashIsInput`, "-" is standard input.
    ProgressLine(std::ostream& err, int errDescriptor, ProgressMode mode,
                 const std::vector<std::string>& paths, bool dashIsInput,
                 const Progress* stop = nullptr);
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Advance(uint64_t bytes) override;
    [[nodiscard]] bool StopRequested() const override {
        return m_stop != nullptr && m_stop->StopRequested();
    }

    // From now on the work is file `index` alone: the bytes of the files before it count as
    // done (whether they were or failed), and the line names it.
    void Track(std::size_t index);
    // From now on the work is every file, several at a time, from none done: the line names
    // the file that the bytes done so far reach into, taking the files in order.
    void TrackAll();
    // For a run whose files come one at a time, their number not known beforehand (a checksum
    // list checked as it is read): from now on the work is `path` alone, the next file of the
    // run, and the line counts files without a total ("file 7  NAME ..."). Only the file in
    // work is kept.
    void TrackNext(const std::string& path);

    // Writes `text` (and flushes `stream`) with the line cleared first; it comes back at its
    // next update.
    void WriteAbove(std::ostream& stream, std::string_view text);
    // Clears the line for good.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kEveryFile = SIZE_MAX;

    void Reset(std::size_t index);
    [[nodiscard]] std::string Text(Clock::time_point now) const;
    void ClearLocked();

    const Progress* m_stop;
    std::ostream& m_err;
    int m_errDescriptor;
    bool m_enabled;
    std::vector<std::string> m_names;
    std::vector<int64_t> m_lengths;  // -1: not known
    std::vector<uint64_t> m_before;  // the known bytes of the files before each
    uint64_t m_total = 0;
    bool m_dashIsInput;
    std::size_t m_nextOrdinal = 0;  // files given by TrackNext so far; 0: the count is known

    Clock::time_point m_start;
    std::mutex m_mutex;            // the line and the tracking
    std::size_t m_index = 0;       // kEveryFile: TrackAll
    std::size_t m_shownWidth = 0;  // characters on the line now; 0: nothing shown
    bool m_finished = false;
    std::atomic<uint64_t> m_done{0};        // bytes done, as the tracking counts them
    std::atomic<uint64_t> m_advanced{0};    // bytes advanced since the start, for the rate
    std::atomic<Clock::rep> m_nextDraw{0};  // no drawing before this time
};

}  // namespace kestrin
