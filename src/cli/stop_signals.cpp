#include "cli/stop_signals.h"

#include <array>
#include <atomic>
#include <csignal>

namespace kestrin {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// Set by the handler, read by every thread of the run: lock-free, so safe in a handler.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::array<struct sigaction, kStopSignals.size()> g_previous{};

extern "C" void NoteStopSignal(int signal) {
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
}

}  // namespace

StopOnSignals::StopOnSignals() {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read or wait returns EINTR
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i], &action, &g_previous[i]);
}

StopOnSignals::~StopOnSignals() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
}

bool StopOnSignals::StopRequested() const {
    return g_signal.load() != 0;
}

int StopOnSignals::Signal() {
    return g_signal.load();
}

}  // namespace kestrin
