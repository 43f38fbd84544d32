#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cli/console_notifier.h"
#include "cli/translation.h"

namespace kestrin {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr std::size_t kDefaultColumns = 80;
constexpr std::string_view kEllipsis = "...";

std::size_t ColumnsOf(int fd) {
    struct winsize size {};
    if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultColumns;
}

// The length of a regular file (an estimate: it is read to its end); 0 for anything else that
// can be named, -1 when it is not known beforehand.
int64_t LengthOf(const std::string& path, bool dashIsInput) {
    if (dashIsInput && path == "-")
        return -1;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A FIFO or a device is read until it ends.
    if (std::filesystem::is_fifo(status) || std::filesystem::is_character_file(status))
        return -1;
    if (!std::filesystem::is_regular_file(status))
        return 0;
    const auto length = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(length);
}

std::string Formatted(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "m:ss", or "h:mm:ss" from an hour on.
std::string Duration(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, int errDescriptor, ProgressMode mode,
                           const std::vector<std::string>& paths, bool dashIsInput,
                           const Progress* stop)
    : m_stop(stop),
      m_err(err),
      m_errDescriptor(errDescriptor),
      m_enabled(mode == ProgressMode::On ||
                (mode == ProgressMode::Auto && errDescriptor >= 0 && ::isatty(errDescriptor) == 1)),
      m_dashIsInput(dashIsInput),
      m_start(Clock::now()) {
    // A line that is never drawn needs no lengths: a run to a pipe asks the system nothing more.
    for (const std::string& path : paths) {
        m_names.push_back(path);
        m_before.push_back(m_total);
        m_lengths.push_back(m_enabled ? LengthOf(path, dashIsInput) : 0);
        m_total += static_cast<uint64_t>(std::max<int64_t>(m_lengths.back(), 0));
    }
    // Short runs stay silent on a terminal; a forced line shows from the first bytes.
    const Clock::time_point firstDraw = mode == ProgressMode::On ? m_start : m_start + kQuietStart;
    m_nextDraw.store(firstDraw.time_since_epoch().count());
}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::Advance(uint64_t bytes) {
    m_done.fetch_add(bytes, std::memory_order_relaxed);
    m_advanced.fetch_add(bytes, std::memory_order_relaxed);
    if (!m_enabled)
        return;
    const Clock::time_point now = Clock::now();
    if (now.time_since_epoch().count() < m_nextDraw.load(std::memory_order_relaxed))
        return;
    // One thread draws; another that comes meanwhile goes back to its work.
    const std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || m_finished ||
        now.time_since_epoch().count() < m_nextDraw.load(std::memory_order_relaxed))
        return;
    m_nextDraw.store((now + kRedrawInterval).time_since_epoch().count(), std::memory_order_relaxed);
    std::string text = Text(now);
    const std::size_t width = text.size();
    if (width < m_shownWidth)
        text.append(m_shownWidth - width, ' ');
    m_err << '\r' << text << std::flush;
    m_shownWidth = width;
}

void ProgressLine::Track(std::size_t index) {
    const std::lock_guard lock(m_mutex);
    Reset(index);
}

void ProgressLine::TrackAll() {
    const std::lock_guard lock(m_mutex);
    Reset(kEveryFile);
}

void ProgressLine::TrackNext(const std::string& path) {
    const std::lock_guard lock(m_mutex);
    m_names.assign(1, path);
    m_lengths.assign(1, m_enabled ? LengthOf(path, m_dashIsInput) : 0);
    m_before.assign(1, 0);
    m_total = static_cast<uint64_t>(std::max<int64_t>(m_lengths.back(), 0));
    ++m_nextOrdinal;
    Reset(0);
}

void ProgressLine::Reset(std::size_t index) {
    m_index = index;
    m_done.store(index == kEveryFile || index >= m_before.size() ? 0 : m_before[index]);
}

void ProgressLine::WriteAbove(std::ostream& stream, std::string_view text) {
    const std::lock_guard lock(m_mutex);
    ClearLocked();
    stream << text;
    // On a terminal the text must be out before the line comes back.
    if (m_enabled && !m_finished)
        stream.flush();
}

void ProgressLine::Finish() {
    const std::lock_guard lock(m_mutex);
    ClearLocked();
    m_finished = true;
}

void ProgressLine::ClearLocked() {
    if (m_shownWidth == 0)
        return;
    m_err << '\r' << std::string(m_shownWidth, ' ') << '\r' << std::flush;
    m_shownWidth = 0;
}

std::string ProgressLine::Text(Clock::time_point now) const {
    if (m_names.empty())
        return {};
    const uint64_t done = m_done.load(std::memory_order_relaxed);
    std::size_t index = m_index;
    if (index == kEveryFile) {
        // The files are taken in order; the first whose end the bytes have not passed.
        index = 0;
        while (index + 1 < m_names.size() &&
               m_before[index] + static_cast<uint64_t>(std::max<int64_t>(m_lengths[index], 0)) <=
                   done)
            ++index;
    }
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    const double rate = seconds > 0 ? static_cast<double>(m_advanced.load()) / seconds : 0;

    std::string head =
        (m_nextOrdinal > 0 ? Fill(Tr("file %s"), {std::to_string(m_nextOrdinal)})
                           : Fill(Tr("file %s of %s"),
                                  {std::to_string(index + 1), std::to_string(m_names.size())})) +
        "  ";
    std::string tail = "  ";
    const bool known = m_index == kEveryFile || m_lengths[index] >= 0;
    if (known && m_total > 0) {
        const uint64_t shown = std::min(done, m_total);
        tail += std::to_string(shown * 100 / m_total) + "%  ";
        tail += Fill(Tr("%s MB/s"), {Formatted("%.0f", rate / 1e6)});
        if (rate > 0)
            tail +=
                "  " + Fill(Tr("%s left"), {Duration(static_cast<double>(m_total - shown) / rate)});
    } else {
        tail +=
            Fill(Tr("%s MB"), {Formatted("%.0f", static_cast<double>(m_advanced.load()) / 1e6)}) +
            "  ";
        tail += Fill(Tr("%s MB/s"), {Formatted("%.0f", rate / 1e6)});
    }
    std::string name = m_names.empty() ? std::string() : QuotedName(m_names[index]);
    // The whole line stays within the terminal's width, less one column so that it never
    // wraps; a name that does not fit keeps its end.
    const std::size_t columns = ColumnsOf(m_errDescriptor) - 1;
    const std::size_t fixed = head.size() + tail.size();
    if (fixed + name.size() > columns) {
        const std::size_t room = columns > fixed + kEllipsis.size() ? columns - fixed : 0;
        name = room == 0
                   ? std::string()
                   : std::string(kEllipsis) + name.substr(name.size() - (room - kEllipsis.size()));
    }
    return head + name + tail;
}

}  // namespace kestrin
