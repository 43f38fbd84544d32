/*
 * Turns SIGINT, SIGTERM and SIGHUP into a stop flag for as long as a StopOnSignals lives: the
 * constructor installs a handler that records the first signal in process-wide storage,
 * StopRequested and Signal read it, and the destructor restores the dispositions it saved.
 */
#include "platform/signals.h"

#include <array>
#include <csignal>

namespace kestrin {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// volatile sig_atomic_t at namespace scope is the kind of object a signal handler may write.
volatile std::sig_atomic_t g_signal = 0;
std::array<struct sigaction, kStopSignals.size()> g_previous{};

extern "C" void NoteStopSignal(int signal) {
    // Later signals keep the first one recorded.
    if (g_signal == 0)
        g_signal = signal;
}

}  // namespace

StopOnSignals::StopOnSignals() {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes interrupted by a signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i], &action, &g_previous[i]);
}

StopOnSignals::~StopOnSignals() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i)
        ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
}

bool StopOnSignals::StopRequested() const {
    return g_signal != 0;
}

int StopOnSignals::Signal() {
    return g_signal;
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kestrin
