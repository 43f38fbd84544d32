#pragma once

#include <istream>
#include <string>

#include "platform/files.h"

namespace kestrin {

// The longest line kept when a password is read; a valid password (32 characters of 1251,
// at most 3 bytes each in UTF-8) is far shorter, so a longer line only needs to be known as
// too long.
inline constexpr std::size_t kMaxPasswordLine = 128;

// Overwrites the whole storage of `text` with zeros, in a way the compiler keeps, and empties it.
void Wipe(std::string& text);

// Wipes the string it watches when it goes out of scope.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& text) : m_text(text) {}
    ~WipeOnExit() { Wipe(m_text); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& m_text;
};

// One line of password input, without its line end ("\n" or "\r\n").
struct PasswordLine {
    bool read = false;     // false: the source could not be read
    int error = 0;         // errno of that failure, when the system gave one
    bool tooLong = false;  // more than kMaxPasswordLine bytes before the line end
};

// The first line of `stream` into `line` (which is cleared first and never reallocated).
PasswordLine ReadPasswordLine(std::istream& stream, std::string& line);

// The first line of the file at `path` (any readable file, a pipe included).
PasswordLine ReadPasswordFile(const std::string& path, std::string& line);

// Opens the terminal device `device` (normally "/dev/tty", the process's controlling
// terminal) for asking; not open when there is none or `device` is empty.
[[nodiscard]] File OpenTerminal(const std::string& device);

// Writes `prompt` to the terminal and reads one line with echo off, then restores the
// terminal's modes and ends the line the user could not see. An interrupt, quit, hang-up or
// termination signal meanwhile restores the modes before it takes effect.
PasswordLine AskOnTerminal(const File& terminal, const char* prompt, std::string& line);

}  // namespace kestrin
