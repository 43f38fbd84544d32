#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace kestrin {

// Where kestrin-cli talks: `in` serves "--password-file -", "--check -" and the checksum of
// "-", `out` takes help, version, checksum and check lines, `err` every message
// ("kestrin-cli: ...") and usage error, and the progress line. Passwords are asked on
// `terminal` with echo off; an empty name means there is no terminal to ask. `errDescriptor`
// is the descriptor `err` writes to, for the progress line to ask whether it is a terminal and
// how wide; -1 when there is none. `inDescriptor` is the descriptor `in` reads, or -1: when
// given, standard input is read through it, unbuffered, so that a password read from it leaves
// no copy in a stream's buffer and a wait on it ends at a stop.
struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::string terminal = "/dev/tty";
    int errDescriptor = -1;
    int inDescriptor = -1;
};

}  // namespace kestrin
