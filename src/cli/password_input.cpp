#include "cli/password_input.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <array>

namespace kestrin {

namespace {

constexpr int kEnd = -1;
constexpr int kError = -2;

// The signal that arrived while the terminal's echo was off; 0 for none.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void NoteSignal(int signal) {
    g_signal = signal;
}

// `next` yields a byte, kEnd or kError.
template <class NextByte>
PasswordLine ReadLine(NextByte next, std::string& line) {
    Wipe(line);
    line.reserve(kMaxPasswordLine + 1);
    PasswordLine result{true, 0, false};
    for (;;) {
        const int c = next();
        if (c == kError) {
            result.read = false;
            result.error = errno;
            break;
        }
        if (c == kEnd || c == '\n')
            break;
        // Bytes past the limit are consumed but not kept, so the storage never moves.
        if (line.size() <= kMaxPasswordLine)
            line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxPasswordLine) {
        result.tooLong = true;
        Wipe(line);
    }
    return result;
}

PasswordLine ReadDescriptorLine(int fd, std::string& line) {
    return ReadLine(
        [fd]() {
            for (;;) {
                unsigned char c = 0;
                const ssize_t n = ::read(fd, &c, 1);
                if (n == 1)
                    return static_cast<int>(c);
                if (n == 0)
                    return kEnd;
                if (errno != EINTR)
                    return kError;
            }
        },
        line);
}

// Echo off for its lifetime, with the terminal-ending signals caught so that the modes are
// restored before such a signal takes its usual effect. The signals stay blocked except while
// waiting for input (Unblocked()), so none can slip in between a check and the wait.
class EchoOff {
public:
    explicit EchoOff(int fd) : m_fd(fd) {
        g_signal = 0;
        sigset_t caught;
        sigemptyset(&caught);
        for (const int signal : kSignals)
            sigaddset(&caught, signal);
        ::sigprocmask(SIG_BLOCK, &caught, &m_mask);
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &action, &m_previous[i]);
        m_saved = ::tcgetattr(fd, &m_modes) == 0;
        if (m_saved) {
            struct termios quiet = m_modes;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
            quiet.c_lflag |= ICANON;
            ::tcsetattr(fd, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff() {
        if (m_saved)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_modes);
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
        // A signal still pending now meets the caller's own disposition.
        ::sigprocmask(SIG_SETMASK, &m_mask, nullptr);
        if (g_signal != 0)
            std::raise(g_signal);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

    // The signal mask to wait under: the caller's, with the caught signals let through.
    [[nodiscard]] const sigset_t& Unblocked() const { return m_mask; }

private:
    static constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
    int m_fd;
    bool m_saved = false;
    struct termios m_modes {};
    sigset_t m_mask{};
    std::array<struct sigaction, kSignals.size()> m_previous{};
};

}  // namespace

void Wipe(std::string& text) {
    text.resize(text.capacity());
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

PasswordLine ReadPasswordLine(std::istream& stream, std::string& line) {
    return ReadLine(
        [&stream]() {
            char c = 0;
            if (stream.get(c))
                return static_cast<int>(static_cast<unsigned char>(c));
            return stream.bad() ? kError : kEnd;
        },
        line);
}

PasswordLine ReadPasswordFile(const std::string& path, std::string& line) {
    const File file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (!file.IsOpen()) {
        Wipe(line);
        return PasswordLine{false, errno, false};
    }
    return ReadDescriptorLine(file.Descriptor(), line);
}

File OpenTerminal(const std::string& device) {
    if (device.empty())
        return File{};
    File terminal{::open(device.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY)};
    if (terminal.IsOpen() && ::isatty(terminal.Descriptor()) != 1)
        return File{};
    return terminal;
}

PasswordLine AskOnTerminal(const File& terminal, const char* prompt, std::string& line) {
    const int fd = terminal.Descriptor();
    PasswordLine result;
    {
        const EchoOff quiet(fd);
        (void)WriteFull(terminal, reinterpret_cast<const uint8_t*>(prompt), std::strlen(prompt));
        auto next = [fd, &quiet]() {
            for (;;) {
                if (g_signal != 0)
                    return kError;
                pollfd ready{fd, POLLIN, 0};
                if (::ppoll(&ready, 1, nullptr, &quiet.Unblocked()) < 0) {
                    if (errno == EINTR)
                        continue;
                    return kError;
                }
                unsigned char c = 0;
                const ssize_t n = ::read(fd, &c, 1);
                if (n == 1)
                    return static_cast<int>(c);
                if (n == 0)
                    return kEnd;
                if (errno != EINTR && errno != EAGAIN)
                    return kError;
            }
        };
        result = ReadLine(next, line);
    }
    (void)WriteFull(terminal, reinterpret_cast<const uint8_t*>("\n"), 1);
    return result;
}

}  // namespace kestrin
