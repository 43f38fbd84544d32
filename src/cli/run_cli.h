#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace kestrin {

// Where kestrin-cli talks: `in` serves "--password-file -" and "--check -", `out` takes
// checksum and check lines, `err` every message ("Caption: text") and usage text. Passwords
// are asked on `terminal` with echo off; an empty name means there is no terminal to ask.
struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::string terminal = "/dev/tty";
};

// Runs the command line argv[0..argc-1] (argv[0] is the program's name):
//   encode [--password-file FILE] [--force] PATH...
//   decode [--password-file FILE] [--force] [--in-place] PATH...
//   checksum [--groups] PATH...
//   checksum --check LIST
// Returns the exit status: 0 when every path succeeded, 1 when any failed, 2 for a usage
// error. Every path is used exactly as given; nothing is split at ";".
[[nodiscard]] int RunCli(int argc, const char* const* argv, const CliStreams& io);

}  // namespace kestrin
