#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace kestrin {

// Where kestrin-cli talks: `in` serves "--password-file -" and "--check -", `out` takes
// help, version, checksum and check lines, `err` every message ("Caption: text") and usage
// error. Passwords are asked on `terminal` with echo off; an empty name means there is no
// terminal to ask.
struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::string terminal = "/dev/tty";
};

}  // namespace kestrin
