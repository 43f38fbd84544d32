#pragma once

#include <istream>
#include <string>

#include "platform/files.h"
#include "platform/process.h"

namespace kestrin {

// The longest password line read, in bytes. A valid password (32 characters of 1251, at most 3
// bytes each in UTF-8) is far shorter; a source whose first line runs past this is not read
// further, so that a file that never ends a line (/dev/zero) stops the run at once.
inline constexpr std::size_t kMaxPasswordLine = 1024;

enum class LineResult {
    Line,      // a line, without its line end ("\n" or "\r\n"); the last one may lack it
    NoInput,   // the input ended before its first byte
    TooLong,   // more than kMaxPasswordLine bytes before a line end; not read further
    Failed,    // the source could not be read (or, on a terminal, a signal ended the wait)
    Unopened,  // the file could not be opened
};

// One line of password input.
struct PasswordLine {
    LineResult result = LineResult::Failed;
    int error = 0;  // Failed, Unopened: the errno of the failure, when the system gave one
};

// The first line of `stream` into `line`, which is emptied first and holds the bytes read in
// storage that is never reallocated (so that Wipe reaches every copy). Reads at most
// kMaxPasswordLine + 1 bytes past what the stream buffers.
PasswordLine ReadPasswordLine(std::istream& stream, std::string& line);

// The first line read from the open descriptor `fd` (standard input), in blocks straight into
// `line`'s storage: nothing of it stays in another buffer.
PasswordLine ReadPasswordDescriptor(int fd, std::string& line);

// The first line of the file at `path` (any readable file, a pipe included), read in blocks.
// Unopened when it cannot be opened.
PasswordLine ReadPasswordFile(const std::string& path, std::string& line);

// Opens the terminal device `device` (normally "/dev/tty", the process's controlling
// terminal) for asking; not open when there is none or `device` is empty.
[[nodiscard]] File OpenTerminal(const std::string& device);

// Writes `prompt` to the terminal and reads one line with echo off, then restores the
// terminal's modes and ends the line the user could not see. The line is edited as the
// terminal would (its erase, word-erase and kill characters); its end-of-file character on an
// empty line is NoInput, and is ignored after the first byte; a hang-up is NoInput before the
// first byte and Failed (EIO) after it. An interrupt,
// quit, hang-up or termination signal meanwhile restores the modes before it takes effect.
// A stop from the terminal (Ctrl-Z; reading or setting modes from the background) restores
// the modes, stops the process, and on its continuing in the foreground turns echo off again
// and repeats the prompt, keeping what was typed before the stop. The line is typed in the
// character set of the locale's LC_CTYPE (ASCII, as under the C locale, taken as UTF-8) and
// comes back as UTF-8.
PasswordLine AskOnTerminal(const File& terminal, const char* prompt, std::string& line);

}  // namespace kestrin
