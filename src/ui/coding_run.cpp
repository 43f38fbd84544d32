/*
 * Carries out a batch of Encode or Decode. The constructor sums the planned bytes, Start runs Work
 * on a thread of its own, and Work codes each item in order through one CodingBatch. m_watch is
 * shared with the coding calls, so Snapshot and RequestStop can read progress and set the stop
 * flag from another thread. The worker writes the outcome counts only before m_finished runs.
 */
#include "ui/coding_run.h"

#include "filecoding/coding_batch.h"
#include "filecoding/file_coding.h"

#include <algorithm>
#include <utility>

namespace kestrin {

CodingRun::CodingRun(Command command, std::vector<BatchItem> items, std::string& password,
                     Notifier& notifier, std::function<void()> finished)
    : m_command(command),
      m_items(std::move(items)),
      m_password(password),
      m_notifier(notifier),
      m_finished(std::move(finished)) {
    for (const BatchItem& item : m_items)
        m_bytesTotal += item.bytes;
}

CodingRun::~CodingRun() {
    // Only sets the flag. m_thread, declared last, is destroyed first, and its join waits for Work
    // while the items and watch still exist.
    RequestStop();
}

void CodingRun::Start() {
    m_thread = std::jthread([this] { Work(); });
}

void CodingRun::RequestStop() {
    m_watch.stop = true;
}

CodingRun::State CodingRun::Snapshot() const {
    State state;
    state.files = m_items.size();
    state.file = m_current;
    state.bytesTotal = m_bytesTotal;
    // A file may grow after it was planned; the display never runs past its total.
    state.bytesDone = std::min(m_bytesTotal, m_bytesBefore + m_watch.fileBytes);
    state.stopRequested = m_watch.stop;
    return state;
}

void CodingRun::Work() {
    CodingBatch batch;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // A stop seen between files leaves item i as it was: with 5 items, stopping at i=2 gives
        // notStarted 2.
        if (m_watch.stop) {
            m_stopped = true;
            m_outcome.stoppedIn = i;
            m_outcome.notStarted = m_items.size() - i - 1;
            break;
        }
        const BatchItem& item = m_items[i];
        m_watch.fileBytes = 0;
        m_current = i;
        CodingOptions options;
        options.progress = &m_watch;
        options.batch = &batch;
        options.replaceExisting = item.risk == Risk::Replaces;
        const CodingResult result = m_command == Command::Encode
                                        ? EncodeFile(item.path, m_password, m_notifier, options)
                                        : DecodeFile(item.path, m_password, m_notifier, options);
        if (result == CodingResult::Stopped) {
            m_stopped = true;
            m_outcome.stoppedIn = i;
            m_outcome.notStarted = m_items.size() - i - 1;
            break;
        }
        // Any result other than Done or Stopped counts as failed.
        ++(result == CodingResult::Done ? m_outcome.coded : m_outcome.failed);
        // Adds the planned size, not the bytes read, so the next file's progress starts from the
        // sum of planned sizes.
        m_bytesBefore += item.bytes;
        m_watch.fileBytes = 0;
    }
    if (m_finished)
        m_finished();
}

}  // namespace kestrin
