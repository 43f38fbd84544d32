#pragma once

#include "cli/cli_streams.h"

namespace kestrin {

// Runs the command line argv[0..argc-1] (argv[0] is the program's name; see ParseArguments
// for the rest): answers --help and --version on io.out, a usage error on io.err, or runs
// the command. Returns the exit status: 0 when every path succeeded, 1 when any failed or
// io.out could not be written, 2 for a usage error. Every path is used exactly as given;
// nothing is split at ";".
[[nodiscard]] int RunCli(int argc, const char* const* argv, const CliStreams& io);

}  // namespace kestrin
