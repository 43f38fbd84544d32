#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// The program's name, as its usage text and its own messages ("kestrin-cli: ...") show it.
inline constexpr std::string_view kProgram = "kestrin-cli";

enum class RunCommand { Encode, Decode, Checksum };

// What "checksum --check" prints beside the failures, as the sha256sum family's options of
// the same names choose it: every line (Normal), no "OK" lines (Quiet), nothing at all on
// standard output and no summary (Status), or also a warning for each improper line (Warn).
enum class CheckReport { Normal, Quiet, Status, Warn };

// Whether the progress line is drawn: when standard error is a terminal (Auto), always
// ("--progress"), or never ("--quiet", "--status").
enum class ProgressMode { Auto, On, Off };

// A command line that names work to do.
struct Arguments {
    RunCommand command = RunCommand::Encode;
    std::vector<std::string> paths;              // as given, in order; with check, the lists
    std::optional<std::string> passwordFile;     // Encode, Decode: "--password-file"
    bool check = false;                          // Checksum: "--check"
    bool force = false;                          // Encode, Decode: "--force"
    bool inPlace = false;                        // Decode: "--in-place"
    bool groups = false;                         // Checksum: "--groups"
    bool tag = false;                            // Checksum: "--tag"
    bool bytes = false;                          // Checksum: "--bytes"
    bool zero = false;                           // Checksum: "--zero"
    bool strict = false;                         // Checksum --check: "--strict"
    bool ignoreMissing = false;                  // Checksum --check: "--ignore-missing"
    CheckReport report = CheckReport::Normal;    // "--quiet", "--status", "--warn"
    ProgressMode progress = ProgressMode::Auto;  // "--progress", "--quiet", "--status"

    bool operator==(const Arguments&) const = default;
};

enum class ParseOutcome { Run, Help, Version, UsageError };

struct Parsed {
    ParseOutcome outcome = ParseOutcome::Run;
    std::string problem;  // UsageError: what is wrong, e.g. "no PATH given"
    Arguments arguments;  // Run only
};

// Reads the words after the program's name:
//   encode [--password-file FILE] [--force] [--progress] [--quiet] PATH...
//   decode [--password-file FILE] [--force] [--in-place] [--progress] [--quiet] PATH...
//   checksum [--groups | --tag] [--bytes] [--zero] [--progress] [--quiet] PATH...
//   checksum --check [--bytes] [--quiet | --status | --warn] [--strict]
//            [--ignore-missing] [--progress] [LIST]...
//   --help | -h | --version
// The command comes first; options and paths may then mix in any order, under getopt_long's
// rules: a long option may be shortened to any prefix that names it alone ("--pass" for
// "--password-file", not "--p", which "--progress" shares); its value is the next word or
// follows "=" in the same word, and is taken verbatim. The short options -c (--check),
// -q (--quiet), -w (--warn), -z (--zero) and -h (--help) may be joined in one word ("-qz").
// With --check the paths are the lists to check, standard input ("-") when there is none;
// "--check=LIST" also names a list, where it stands. "--" ends the options; "-" and the
// empty word are paths. "--help", "-h" or "--version" in the command's place or among the
// options answers at once, unless a problem came first. An option given again takes its
// last value; of "--quiet", "--status" and "--warn" the last decides what --check reports,
// and of "--progress", "--quiet" and "--status" the last decides the progress line.
// Usage errors: no command, an unknown command or option, an ambiguous abbreviation, an
// option of another command, a missing value, a value given to a switch, no PATH; "--check"
// with "--groups", "--tag" or "--zero"; "--status", "--warn", "--strict" or
// "--ignore-missing" without "--check"; "--groups" with "--tag" or "--bytes".
[[nodiscard]] Parsed ParseArguments(std::span<const std::string_view> words);

// Writes the usage and the description of every command and option, in the shape help2man
// reads, the last line saying where the full documentation is.
void WriteHelp(std::ostream& out);

// Writes the version, copyright and licence lines: "kestrin-cli (Kestrin) VERSION", ...
void WriteVersion(std::ostream& out);

// Writes "kestrin-cli: PROBLEM" and the line pointing at --help, and returns the exit status
// of a usage error, 2.
[[nodiscard]] int WriteUsageError(std::ostream& err, std::string_view problem);

}  // namespace kestrin
