/*
 * Tests ParseArguments, which turns the words after the program name into a Parsed with an
 * outcome, the Arguments to run with and a problem text. Run cases pair words with the expected
 * Arguments, built either from the first seven fields in order or by Made, which edits default
 * Arguments. Help and version cases check that those words win wherever they stand unless an
 * earlier problem stopped the reading, and problem cases check the exact wording of the first
 * usage error. PrintTo lets gtest print Arguments in failure messages.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kestrin {

// gtest finds this PrintTo by argument-dependent lookup, since it sits in Arguments' namespace,
// and uses it when an EXPECT_EQ on two Arguments fails.
void PrintTo(const Arguments& a, std::ostream* os) {
    // Indexed by the command's integer value, so the names must follow RunCommand's value order.
    static constexpr const char* kNames[] = {"encode", "decode", "checksum"};
    *os << kNames[static_cast<int>(a.command)] << " paths=" << testing::PrintToString(a.paths)
        << " passwordFile=" << testing::PrintToString(a.passwordFile) << " check=" << a.check
        << " force=" << a.force << " inPlace=" << a.inPlace << " groups=" << a.groups
        << " tag=" << a.tag << " bytes=" << a.bytes << " zero=" << a.zero << " strict=" << a.strict
        << " ignoreMissing=" << a.ignoreMissing << " report=" << static_cast<int>(a.report)
        << " progress=" << static_cast<int>(a.progress);
}

namespace {

using Words = std::vector<std::string_view>;

// what names the case in SCOPED_TRACE.
struct RunCase {
    const char* what;
    Words words;
    Arguments expected;  // command, paths, passwordFile, check, force, inPlace, groups
};

constexpr auto kNone = std::nullopt;
constexpr bool kCheck = true;
constexpr auto kEncode = RunCommand::Encode;
constexpr auto kDecode = RunCommand::Decode;
constexpr auto kChecksum = RunCommand::Checksum;

// The arguments of `command` with `paths`, changed by `edit` from the defaults.
template <class Edit>
Arguments Made(RunCommand command, std::vector<std::string> paths, Edit edit) {
    // Starting from default Arguments means every field that edit leaves alone must parse to its
    // default.
    Arguments a;
    a.command = command;
    a.paths = std::move(paths);
    edit(a);
    return a;
}

// Expected values follow the usage text and getopt_long's rules: the command first, then options
// and paths in any order, a value after a blank or "=", "--" ending the options.
// clang-format off
const RunCase kRunCases[] = {
    {"paths only", {"checksum", "a", "b"},
     {kChecksum, {"a", "b"}, kNone, false, false, false, false}},
    {"every encode option", {"encode", "--password-file", "pw", "--force", "a"},
     {kEncode, {"a"}, "pw", false, true, false, false}},
    {"every decode option, after the paths",
     {"decode", "crcopy_a", "b", "--in-place", "--force", "--password-file", "-"},
     {kDecode, {"crcopy_a", "b"}, "-", false, true, true, false}},
    {"value after =", {"encode", "--password-file=pw", "a"},
     {kEncode, {"a"}, "pw", false, false, false, false}},
    {"empty value after =", {"decode", "--password-file=", "a"},
     {kDecode, {"a"}, "", false, false, false, false}},
    {"only the first = splits", {"encode", "--password-file=a=b", "c"},
     {kEncode, {"c"}, "a=b", false, false, false, false}},
    {"a value is taken verbatim, dashes and all", {"encode", "--password-file", "--help", "a"},
     {kEncode, {"a"}, "--help", false, false, false, false}},
    {"the last of a repeated option counts",
     {"decode", "--password-file", "one", "--password-file=two", "--force", "--force", "a"},
     {kDecode, {"a"}, "two", false, true, false, false}},
    {"groups", {"checksum", "--groups", "a"},
     {kChecksum, {"a"}, kNone, false, false, false, true}},
    {"--check is a switch, its lists the paths", {"checksum", "--check", "sums"},
     {kChecksum, {"sums"}, kNone, kCheck, false, false, false}},
    {"no list is standard input", {"checksum", "-c"},
     {kChecksum, {"-"}, kNone, kCheck, false, false, false}},
    {"several lists, in order, options anywhere", {"checksum", "a", "-c", "-", "--check=b", "c"},
     {kChecksum, {"a", "-", "b", "c"}, kNone, kCheck, false, false, false}},
    {"\"-\" and the empty word are paths", {"checksum", "-", "", "a"},
     {kChecksum, {"-", "", "a"}, kNone, false, false, false, false}},
    {"\"-\" as path and as password file", {"encode", "--password-file", "-", "-"},
     {kEncode, {"-"}, "-", false, false, false, false}},
    {"after --, options and -- are paths",
     {"checksum", "--", "--groups", "-h", "--version", "--", "--check=x"},
     {kChecksum, {"--groups", "-h", "--version", "--", "--check=x"}, kNone, false, false, false,
      false}},
    {"options before -- still count", {"decode", "--in-place", "--", "--force"},
     {kDecode, {"--force"}, kNone, false, false, true, false}},
    {"paths keep semicolons and blanks", {"encode", "a;b", "c d"},
     {kEncode, {"a;b", "c d"}, kNone, false, false, false, false}},
    // The checksum family's options, and getopt_long's ways of writing options.
    {"checksum output options", {"checksum", "--tag", "--bytes", "--zero", "-", "a"},
     Made(kChecksum, {"-", "a"}, [](Arguments& a) { a.tag = a.bytes = a.zero = true; })},
    {"check options", {"checksum", "--check", "l", "--strict", "--ignore-missing", "--bytes"},
     Made(kChecksum, {"l"}, [](Arguments& a) {
         // --bytes is accepted with --check, unlike --tag, --groups and --zero.
         a.check = true;
         a.bytes = a.strict = a.ignoreMissing = true;
     })},
    {"the last of --quiet, --status and --warn counts",
     {"checksum", "-c", "l", "--quiet", "--warn", "--status", "-w"},
     Made(kChecksum, {"l"}, [](Arguments& a) {
         a.check = true;
         // -w comes last of the report options, so report is Warn; progress stays Off from the
         // --quiet or --status before it.
         a.report = CheckReport::Warn;
         a.progress = ProgressMode::Off;
     })},
    {"--quiet silences the progress line", {"encode", "--quiet", "a"},
     Made(kEncode, {"a"}, [](Arguments& a) {
         // --quiet sets both the report and the progress mode.
         a.report = CheckReport::Quiet;
         a.progress = ProgressMode::Off;
     })},
    {"the last of --progress and --quiet counts", {"decode", "-q", "--progress", "a"},
     Made(kDecode, {"a"}, [](Arguments& a) {
         // -q turns progress off, then --progress turns it back on while report stays Quiet.
         a.report = CheckReport::Quiet;
         a.progress = ProgressMode::On;
     })},
    {"abbreviated long options", {"decode", "--pass=pw", "--in", "--fo", "--prog", "a"},
     Made(kDecode, {"a"}, [](Arguments& a) {
         // --pass is long enough to name only --password-file, while --p also matches --progress.
         a.passwordFile = "pw";
         a.force = a.inPlace = true;
         a.progress = ProgressMode::On;
     })},
    {"abbreviated switches", {"checksum", "--stat", "--ch", "l"},
     Made(kChecksum, {"l"}, [](Arguments& a) {
         // --stat names only --status, not --strict, and --ch only --check; --status also turns
         // progress off.
         a.check = true;
         a.report = CheckReport::Status;
         a.progress = ProgressMode::Off;
     })},
    {"short options joined, -c among them", {"checksum", "-qcw", "sums", "--ignore"},
     Made(kChecksum, {"sums"}, [](Arguments& a) {
         // In -qcw, c takes no value, so the next word "sums" is a list path; w comes after q, so
         // report is Warn; --ignore abbreviates --ignore-missing.
         a.check = true;
         a.ignoreMissing = true;
         a.report = CheckReport::Warn;
         a.progress = ProgressMode::Off;
     })},
    {"short options joined, then a long one", {"checksum", "-zq", "a", "--tag", "b"},
     Made(kChecksum, {"a", "b"}, [](Arguments& a) {
         // -zq sets zero and quiet; --tag after the path a still counts.
         a.zero = a.tag = true;
         a.report = CheckReport::Quiet;
         a.progress = ProgressMode::Off;
     })},
};
// clang-format on

TEST(ParseArguments, ReadsCommandsOptionsAndPaths) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.what);
        const Parsed parsed = ParseArguments(c.words);
        // The problem text is streamed, so a case that fails to parse shows why.
        ASSERT_EQ(parsed.outcome, ParseOutcome::Run) << parsed.problem;
        // Compares every field of Arguments; PrintTo shows both values on a mismatch.
        EXPECT_EQ(parsed.arguments, c.expected);
    }
}

TEST(ParseArguments, HelpAndVersionAnswerWhereverTheyStand) {
    struct Case {
        Words words;
        ParseOutcome outcome;
    };
    // Whichever of --help and --version comes first wins, even before an unknown command or option
    // and even with a value after =, or joined after -q.
    const Case cases[] = {
        {{"--help"}, ParseOutcome::Help},
        {{"-h"}, ParseOutcome::Help},
        {{"--version"}, ParseOutcome::Version},
        {{"--help", "--version"}, ParseOutcome::Help},
        {{"--version", "-h"}, ParseOutcome::Version},
        {{"--help", "nonsense", "--bogus"}, ParseOutcome::Help},
        {{"encode", "--help"}, ParseOutcome::Help},
        {{"checksum", "a", "-h"}, ParseOutcome::Help},
        {{"decode", "--in-place", "a", "--version", "--help"}, ParseOutcome::Version},
        // Before the problems that only the whole line shows.
        {{"checksum", "--help"}, ParseOutcome::Help},
        {{"checksum", "--check", "l", "a", "--version"}, ParseOutcome::Version},
        // Abbreviated and joined.
        {{"--he"}, ParseOutcome::Help},
        {{"--vers"}, ParseOutcome::Version},
        {{"checksum", "-qh", "a"}, ParseOutcome::Help},
        {{"encode", "--help=x"}, ParseOutcome::Help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Parsed parsed = ParseArguments(c.words);
        EXPECT_EQ(parsed.outcome, c.outcome);
        // Help and Version carry no problem text.
        EXPECT_EQ(parsed.problem, "");
    }
}

TEST(ParseArguments, NamesTheFirstProblem) {
    struct Case {
        Words words;
        const char* problem;
    };
    // The command must be the exact first word, so an option, --, the empty word or a capitalised
    // name before it is reported as an unknown command.
    const Case cases[] = {
        {{}, "no command given"},
        {{"cipher", "a"}, "unknown command 'cipher'"},
        {{"Encode", "a"}, "unknown command 'Encode'"},
        {{"--", "encode", "a"}, "unknown command '--'"},
        {{"--force", "encode", "a"}, "unknown command '--force'"},
        {{"", "a"}, "unknown command ''"},
        // Paths.
        {{"encode"}, "no PATH given"},
        {{"decode", "--password-file", "pw"}, "no PATH given"},
        {{"checksum", "--groups"}, "no PATH given"},
        {{"checksum", "--"}, "no PATH given"},
        // Unknown options; an abbreviation must name one option.
        {{"decode", "-f", "a"}, "unknown option '-f'"},
        {{"encode", "--forcex", "a"}, "unknown option '--forcex'"},
        {{"encode", "--Force", "a"}, "unknown option '--Force'"},
        {{"checksum", "-qx", "a"}, "unknown option '-x'"},
        {{"encode", "--p=pw", "a"},
         "option '--p' is ambiguous; possibilities: '--password-file' '--progress'"},
        {{"checksum", "--st", "--check", "l"},
         "option '--st' is ambiguous; possibilities: '--status' '--strict'"},
        {{"checksum", "--unknown=1", "a"}, "unknown option '--unknown=1'"},
        {{"checksum", "---groups", "a"}, "unknown option '---groups'"},
        // Each option belongs to its commands, long or short.
        {{"encode", "--in-place", "a"}, "option '--in-place' does not apply to encode"},
        {{"decode", "-z", "a"}, "option '--zero' does not apply to decode"},
        // Values.
        {{"encode", "a", "--password-file"}, "option '--password-file' needs a value"},
        {{"checksum", "--check="}, "option '--check' needs a LIST after ="},
        {{"checksum", "--tag=1", "a"}, "option '--tag' takes no value"},
        {{"encode", "--force=yes", "a"}, "option '--force' takes no value"},
        {{"decode", "--in-place=", "a"}, "option '--in-place' takes no value"},
        {{"checksum", "--groups=", "a"}, "option '--groups' takes no value"},
        // The options that only --check reads, and those it does not take, as sha256sum words
        // them.
        {{"checksum", "--check", "l", "--tag"},
         "the --tag option is meaningless when verifying checksums"},
        {{"checksum", "--groups", "-c", "l"},
         "the --groups option is meaningless when verifying checksums"},
        {{"checksum", "-z", "--check", "l"},
         "the --zero option is not supported when verifying checksums"},
        {{"checksum", "--status", "a"},
         "the --status option is meaningful only when verifying checksums"},
        {{"checksum", "-w", "a"}, "the --warn option is meaningful only when verifying checksums"},
        {{"checksum", "--strict", "a"},
         "the --strict option is meaningful only when verifying checksums"},
        {{"checksum", "--ignore-missing", "a"},
         "the --ignore-missing option is meaningful only when verifying checksums"},
        // Forms that do not mix.
        {{"checksum", "--groups", "--tag", "a"}, "--groups and --tag do not go together"},
        {{"checksum", "--bytes", "--groups", "a"}, "--groups and --bytes do not go together"},
        // The first problem stops the reading, a later --help included.
        {{"encode", "--bogus", "--help"}, "unknown option '--bogus'"},
        {{"checksum", "--force", "--groups=1"}, "option '--force' does not apply to checksum"},
        {{"decode", "--force=1", "--in-place=1", "a"}, "option '--force' takes no value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Parsed parsed = ParseArguments(c.words);
        // Every problem ends the parse with UsageError.
        EXPECT_EQ(parsed.outcome, ParseOutcome::UsageError);
        // Compared as exact text, so any change of wording breaks these cases.
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

}  // namespace
}  // namespace kestrin
