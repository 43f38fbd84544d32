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

// A command line that names work to do.
struct Arguments {
    RunCommand command = RunCommand::Encode;
    std::vector<std::string> paths;           // as given, in order; none with checkList
    std::optional<std::string> passwordFile;  // Encode, Decode: "--password-file"
    std::optional<std::string> checkList;     // Checksum: "--check"
    bool force = false;                       // Encode, Decode: "--force"
    bool inPlace = false;                     // Decode: "--in-place"
    bool groups = false;                      // Checksum: "--groups"

    bool operator==(const Arguments&) const = default;
};

enum class ParseOutcome { Run, Help, Version, UsageError };

struct Parsed {
    ParseOutcome outcome = ParseOutcome::Run;
    std::string problem;  // UsageError: what is wrong, e.g. "no PATH given"
    Arguments arguments;  // Run only
};

// Reads the words after the program's name:
//   encode [--password-file FILE] [--force] PATH...
//   decode [--password-file FILE] [--force] [--in-place] PATH...
//   checksum [--groups] PATH...
//   checksum --check LIST
//   --help | -h | --version
// The command comes first; options and paths may then mix in any order. An option's value is
// the next word or follows "=" in the same word, and is taken verbatim. "--" ends the
// options; "-" and the empty word are paths. "--help", "-h" or "--version" in the command's
// place or among the options answers at once, unless a problem came first; an option given
// again takes its last value. Usage errors: no command, an unknown command or option, an
// option of another command, a missing value, a value given to a switch, no PATH, and
// "--check" with a PATH or "--groups".
[[nodiscard]] Parsed ParseArguments(std::span<const std::string_view> words);

// Writes the usage and the description of every command and option.
void WriteHelp(std::ostream& out);

// Writes "kestrin-cli VERSION".
void WriteVersion(std::ostream& out);

// Writes "kestrin-cli: PROBLEM", the usage and a pointer to --help, and returns the exit
// status of a usage error, 2.
[[nodiscard]] int WriteUsageError(std::ostream& err, std::string_view problem);

}  // namespace kestrin
