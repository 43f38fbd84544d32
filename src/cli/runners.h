#pragma once

#include <string>

#include "cli/arguments.h"
#include "cli/cli_streams.h"

namespace kestrin {

// Each runner does the work of one parsed command line and returns its exit status. Messages
// go to io.err, one line each ("kestrin-cli: PATH: what failed: reason"), as they happen; io.out
// is flushed before each so that the two streams keep their order on one terminal. A progress
// line (see ProgressLine, with args.progress) shows on io.err while files are coded or hashed,
// cleared before anything else is written on that terminal.

// Runners stop cleanly on SIGINT, SIGTERM or SIGHUP (see StopOnSignals): the file in work is
// left as it was before it began, no later file is started, and the status is 128 + signal.

// Encode or Decode: takes the password once (TakePassword, on io.terminal when no password
// file is given), then codes every path in turn as one batch (a file named twice is coded
// once; an output of the batch is not replaced by a later file), going on past a failed one.
// --force and --in-place lift the two refusals. 0 when every path was coded; 1 when the
// password was not taken or any path failed; 2, with the usage text, when the password is to
// be asked and there is no terminal.
[[nodiscard]] int RunCoding(const Arguments& args, const CliStreams& io);

// Checksum of PATH...: one ChecksumLine per readable path on io.out, in the given order, in the
// form and byte order that --groups, --tag and --bytes choose, ended by NUL with --zero (names
// then unescaped). "-" is the rest of io.in, read before the files. "kestrin-cli: PATH: cannot
// open: reason" (or "cannot read", when a read failed part way) for each other path. 0 when
// every path was read, else 1.
[[nodiscard]] int RunChecksum(const Arguments& args, const CliStreams& io);

// Checksum --check LIST...: reads each list in turn (io.in for "-") as the sha256sum family's
// --check does, line by line as it checks, holding only the line in work: empty lines and "#"
// comments skipped, any line form that checksum writes, the digits of compact and tagged lines
// in the order --bytes says. Prints "NAME: OK", "NAME: FAILED" or "NAME: FAILED open or read"
// for each checksum line as soon as it is checked, NAME as the line shows it; --quiet leaves
// out the OK lines, --status every line and the summaries, --warn adds "LIST: N: improperly
// formatted GOST94 checksum line". Each list's summary on io.err counts improper lines,
// unreadable files and mismatches, and the mismatches that the other byte order would match.
// --ignore-missing passes over listed files that do not exist. 1 when, in any list, a listed
// file did not match or could not be read, none was verified, the list could not be read or
// held no checksum line, or with --strict a line was improper; else 0.
[[nodiscard]] int RunCheck(const Arguments& args, const CliStreams& io);

}  // namespace kestrin
