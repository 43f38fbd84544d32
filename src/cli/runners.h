#pragma once

#include <string>

#include "cli/arguments.h"
#include "cli/cli_streams.h"

namespace kestrin {

// Each runner does the work of one parsed command line and returns its exit status. Messages
// go to io.err, one line "Caption: text" each, as they happen; io.out is flushed before each
// so that the two streams keep their order on one terminal.

// Runners stop cleanly on SIGINT, SIGTERM or SIGHUP (see StopOnSignals): the file in work is
// left as it was before it began, no later file is started, and the status is 128 + signal.

// Encode or Decode: takes the password once (TakePassword, on io.terminal when no password
// file is given), then codes every path in turn as one batch (a file named twice is coded
// once; an output of the batch is not replaced by a later file), going on past a failed one.
// --force and --in-place lift the two refusals. 0 when every path was coded; 1 when the
// password was not taken or any path failed; 2, with the usage text, when the password is to
// be asked and there is no terminal.
[[nodiscard]] int RunCoding(const Arguments& args, const CliStreams& io);

// Checksum of PATH...: one ChecksumLine per readable path on io.out, in the given order and
// the form --groups chooses; "Checksum: Error open file PATH: reason" (or "Error read file",
// when a read failed part way) for each other path. 0 when every path was read, else 1.
[[nodiscard]] int RunChecksum(const Arguments& args, const CliStreams& io);

// Checksum --check: reads `list` (io.in when it is "-") line by line as the sha256sum family's
// --check does, skipping empty lines and "#" comments, and prints "NAME: OK", "NAME: FAILED"
// or "NAME: FAILED open or read" for each checksum line, NAME as the line shows it. Counts of
// improper lines, unreadable files and mismatches follow on io.err as warnings. 0 when every
// listed file matched; 1 when any did not, when the list cannot be read or holds no checksum
// line.
[[nodiscard]] int RunCheck(const std::string& list, const CliStreams& io);

}  // namespace kestrin
