#include "cli/password_input.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <algorithm>
#include <array>
#include <optional>

namespace kestrin {

namespace {

// The signals that end the process and the terminal's stop signals, caught while echo is off.
constexpr std::array<int, 4> kEndSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
constexpr std::array<int, 3> kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

// The last ending signal and the last stop signal that arrived while asking; 0 for none.
volatile std::sig_atomic_t g_endSignal = 0;
volatile std::sig_atomic_t g_stopSignal = 0;

bool IsStopSignal(int signal) {
    return signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU;
}

extern "C" void NoteSignal(int signal) {
    if (IsStopSignal(signal))
        g_stopSignal = signal;
    else
        g_endSignal = signal;
}

// The line in `line[0, length)`, without a carriage return before its end.
PasswordLine EndLine(std::string& line, std::size_t length) {
    line.resize(length);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return {LineResult::Line, 0};
}

PasswordLine ReadDescriptorLine(int fd, std::string& line) {
    Wipe(line);
    // Reads go straight into the line's storage, so no copy of the bytes is left elsewhere;
    // one byte past the limit tells a line that is too long.
    line.assign(kMaxPasswordLine + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        const ssize_t n = ::read(fd, line.data() + have, line.size() - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            Wipe(line);
            return {LineResult::Failed, error};
        }
        if (n == 0)
            return have == 0 ? PasswordLine{LineResult::NoInput, 0} : EndLine(line, have);
        const void* end = std::memchr(line.data() + have, '\n', static_cast<std::size_t>(n));
        if (end != nullptr)
            return EndLine(line,
                           static_cast<std::size_t>(static_cast<const char*>(end) - line.data()));
        have += static_cast<std::size_t>(n);
        if (have > kMaxPasswordLine) {
            Wipe(line);
            return {LineResult::TooLong, 0};
        }
    }
}

// The terminal set up for asking, for its lifetime: the ending and stop signals caught and
// blocked except while waiting for input (Unblocked()), so none slips in between a check and
// the wait; the user's modes saved and restored at the end, before a caught ending signal
// takes its usual effect.
class TerminalSession {
public:
    explicit TerminalSession(int fd) : m_fd(fd) {
        g_endSignal = 0;
        g_stopSignal = 0;
        sigset_t caught;
        sigemptyset(&caught);
        for (const int signal : kEndSignals)
            sigaddset(&caught, signal);
        for (const int signal : kStopSignals)
            sigaddset(&caught, signal);
        ::sigprocmask(SIG_BLOCK, &caught, &m_mask);
        for (std::size_t i = 0; i < kEndSignals.size(); ++i)
            Catch(kEndSignals[i], &m_previousEnd[i]);
        for (std::size_t i = 0; i < kStopSignals.size(); ++i)
            Catch(kStopSignals[i], &m_previousStop[i]);
    }
    ~TerminalSession() {
        if (m_quiet)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_modes);
        for (std::size_t i = 0; i < kEndSignals.size(); ++i)
            ::sigaction(kEndSignals[i], &m_previousEnd[i], nullptr);
        for (std::size_t i = 0; i < kStopSignals.size(); ++i)
            ::sigaction(kStopSignals[i], &m_previousStop[i], nullptr);
        // A signal still pending now meets the caller's own disposition.
        ::sigprocmask(SIG_SETMASK, &m_mask, nullptr);
        if (g_endSignal != 0)
            std::raise(g_endSignal);
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Saves the user's modes (the first time) and turns echo and line editing off (the reader
    // edits), the terminal's signal characters kept. `flush` drops what was typed before.
    // False, with errno, when the modes cannot be set; EINTR with a stop signal noted when the
    // process is in the background, where setting them raises SIGTTOU.
    bool Quiet(bool flush) {
        if (!m_saved) {
            if (::tcgetattr(m_fd, &m_modes) != 0)
                return false;
            m_saved = true;
        }
        struct termios quiet = m_modes;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON);
        // Ctrl-Z then leaves what was typed and not yet read in the queue, for the reader to
        // take before the process stops, rather than dropping it.
        quiet.c_lflag |= NOFLSH;
        quiet.c_cc[VMIN] = 1;
        quiet.c_cc[VTIME] = 0;
        // SIGTTOU is let through here alone, so that a background process stops as the
        // terminal asks instead of changing the modes under the foreground job.
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        ::sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
        const int result = ::tcsetattr(m_fd, flush ? TCSAFLUSH : TCSANOW, &quiet);
        const int error = errno;
        ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
        errno = error;
        m_quiet = result == 0;
        return m_quiet;
    }

    // Stops the process as `signal` would have with its default action, the user's modes
    // back in place meanwhile, and returns once it continues. The caller sets the modes again.
    void Stop(int signal) {
        if (m_quiet)
            ::tcsetattr(m_fd, TCSANOW, &m_modes);
        m_quiet = false;
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        struct sigaction caught {};
        ::sigaction(signal, &action, &caught);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::kill(::getpid(), signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::sigprocmask(SIG_BLOCK, &only, nullptr);
        ::sigaction(signal, &caught, nullptr);
    }

    // The signal mask to wait under: the caller's, with the caught signals let through.
    [[nodiscard]] const sigset_t& Unblocked() const { return m_mask; }
    [[nodiscard]] const struct termios& Modes() const { return m_modes; }

private:
    static void Catch(int signal, struct sigaction* previous) {
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, previous);
    }

    int m_fd;
    bool m_saved = false;  // the user's modes, read once: after a stop they may be ours
    bool m_quiet = false;
    struct termios m_modes {};
    sigset_t m_mask{};
    std::array<struct sigaction, kEndSignals.size()> m_previousEnd{};
    std::array<struct sigaction, kStopSignals.size()> m_previousStop{};
};

bool IsSet(const struct termios& modes, int index, unsigned char c) {
    return modes.c_cc[index] != _POSIX_VDISABLE && modes.c_cc[index] == c;
}

// The line as typed on a terminal whose own editing is off: the terminal's erase, word-erase
// and kill characters edit it, a line end or end of file ends it.
class LineEditor {
public:
    LineEditor(std::string& line, const struct termios& modes) : m_line(line), m_modes(modes) {}

    // Takes one byte (or the end of input, a hang-up, as nothing); true when the line is
    // over, with `result` set. A line cut short by a hang-up is no password.
    bool Take(std::optional<unsigned char> byte, PasswordLine& result) {
        if (!byte && !m_line.empty()) {
            result = {LineResult::Failed, EIO};
            return true;
        }
        if (!byte || (IsSet(m_modes, VEOF, *byte) && m_line.empty())) {
            result.result = LineResult::NoInput;
            return true;
        }
        const unsigned char c = *byte;
        if (c == '\n' || c == '\r') {
            result.result = LineResult::Line;
            return true;
        }
        if (IsSet(m_modes, VEOF, c))
            return false;
        if (IsSet(m_modes, VERASE, c)) {
            // A UTF-8 sequence goes as a whole.
            while (!m_line.empty() && (static_cast<unsigned char>(m_line.back()) & 0xC0) == 0x80)
                m_line.pop_back();
            if (!m_line.empty())
                m_line.pop_back();
        } else if (IsSet(m_modes, VWERASE, c)) {
            while (!m_line.empty() && (m_line.back() == ' ' || m_line.back() == '\t'))
                m_line.pop_back();
            while (!m_line.empty() && m_line.back() != ' ' && m_line.back() != '\t')
                m_line.pop_back();
        } else if (IsSet(m_modes, VKILL, c)) {
            m_line.clear();
        } else if (m_line.size() == kMaxPasswordLine) {
            result.result = LineResult::TooLong;
            return true;
        } else {
            m_line += static_cast<char>(c);
        }
        return false;
    }

private:
    std::string& m_line;
    const struct termios& m_modes;
};

// Takes into `editor` what the terminal holds typed and not yet read; true when that ends the
// line.
bool TakeTyped(int fd, LineEditor& editor, PasswordLine& result) {
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        unsigned char c = 0;
        if (::poll(&ready, 1, 0) != 1 || ::read(fd, &c, 1) != 1)
            return false;
        if (editor.Take(c, result))
            return true;
    }
}

// `line`, typed in the character set of the locale's LC_CTYPE, as UTF-8 in place: a KOI8-R or
// CP1251 terminal gives the same text as a UTF-8 one. UTF-8 stays as it is, and so does ASCII
// (the C locale's), which is read as UTF-8. Every copy is wiped; a line the character set
// cannot read is left as typed, for the UTF-8 check to refuse.
void TerminalTextToUtf8(std::string& line) {
    const std::string_view codeset = ::nl_langinfo(CODESET);
    if (codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || line.empty())
        return;
    const iconv_t converter = ::iconv_open("UTF-8", codeset.data());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return;
    // Four bytes of UTF-8 are the most that one character of any charset needs.
    std::string converted(4 * line.size(), '\0');
    char* in = line.data();
    std::size_t inLeft = line.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    const bool done =
        ::iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) &&
        ::iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(converter);
    if (done) {
        const std::size_t length = converted.size() - outLeft;
        Wipe(line);
        line.reserve(std::max(length, kMaxPasswordLine + 1));
        line.assign(converted.data(), length);
    }
    Wipe(converted);
}

void WriteText(const File& terminal, const char* text) {
    (void)WriteFull(terminal, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

}  // namespace

PasswordLine ReadPasswordLine(std::istream& stream, std::string& line) {
    Wipe(line);
    // getline stores at most size - 1 bytes: one past the limit tells a line that is too long.
    line.assign(kMaxPasswordLine + 2, '\0');
    stream.getline(line.data(), static_cast<std::streamsize>(line.size()));
    const auto count = static_cast<std::size_t>(stream.gcount());
    if (stream.bad()) {
        Wipe(line);
        return {LineResult::Failed, 0};
    }
    if (count == 0 && stream.eof())
        return {LineResult::NoInput, 0};
    // Without end of file or a stop at the limit, the count includes the line end.
    const std::size_t length = stream.eof() || stream.fail() ? count : count - 1;
    if (length > kMaxPasswordLine) {
        Wipe(line);
        return {LineResult::TooLong, 0};
    }
    return EndLine(line, length);
}

PasswordLine ReadPasswordDescriptor(int fd, std::string& line) {
    return ReadDescriptorLine(fd, line);
}

PasswordLine ReadPasswordFile(const std::string& path, std::string& line) {
    const File file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
    if (!file.IsOpen()) {
        Wipe(line);
        return {LineResult::Unopened, errno};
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
    Wipe(line);
    line.reserve(kMaxPasswordLine + 1);
    PasswordLine result{LineResult::Failed, 0};
    {
        TerminalSession session(fd);
        LineEditor editor(line, session.Modes());
        bool flush = true;  // what was typed before the first prompt is not the password
        bool over = false;
        while (!over && g_endSignal == 0) {
            if (g_stopSignal != 0) {
                const int signal = g_stopSignal;
                g_stopSignal = 0;
                if (signal == SIGTSTP)
                    over = TakeTyped(fd, editor, result);
                session.Stop(signal);
                continue;
            }
            if (!session.Quiet(flush)) {
                if (errno == EINTR)
                    continue;
                result.error = errno;
                break;
            }
            flush = false;
            WriteText(terminal, prompt);
            // One byte at a time, as typed: nothing past the line is taken.
            while (!over && g_endSignal == 0 && g_stopSignal == 0) {
                pollfd ready{fd, POLLIN, 0};
                if (::ppoll(&ready, 1, nullptr, &session.Unblocked()) < 0) {
                    if (errno == EINTR)
                        continue;
                    result.error = errno;
                    break;
                }
                unsigned char c = 0;
                const ssize_t n = ::read(fd, &c, 1);
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                if (n < 0) {
                    result.error = errno;
                    break;
                }
                over = editor.Take(n == 1 ? std::optional<unsigned char>(c) : std::nullopt, result);
            }
            if (result.error != 0)
                break;
        }
    }
    WriteText(terminal, "\n");
    if (result.result != LineResult::Line)
        Wipe(line);
    else
        TerminalTextToUtf8(line);
    return result;
}

}  // namespace kestrin
