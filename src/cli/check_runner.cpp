/*
 * Carries out "checksum --check": RunCheck opens each LIST in turn, standard input for "-", and
 * hands it to a ListCheck, sharing one notifier, stop-signal guard and progress line across all
 * lists. ListCheck parses each line in the byte order that --bytes chooses, hashes the named file,
 * prints OK or FAILED on standard output as soon as that is known, and counts every outcome in a
 * Tally. After a list is read, Conclude prints its warnings on the error stream and decides
 * whether it passed. A stop request ends the whole run with 128 plus the signal number; otherwise
 * the status is 0 only if every list passed.
 */
#include "cli/runners.h"

#include "checksum/checksum_lines.h"
#include "checksum/file_digest.h"
#include "cli/console_notifier.h"
#include "cli/hashed_path.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"
#include "cli/translation.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

namespace {

// The form of `one` or `many` for `n` in the user's language, "%s" filled in with `n`.
std::string Warning(std::size_t n, const char* one, const char* many) {
    // TrN picks the form of the message for n, then "%s" in it is filled with n's digits.
    return Fill(TrN(one, many, n), {std::to_string(n)});
}

// What the lines of one list came to.
struct Tally {
    // Lines that parsed, including those whose file was missing under --ignore-missing, which add
    // to none of the other counts.
    std::size_t proper = 0;
    std::size_t improper = 0;
    std::size_t unreadable = 0;
    std::size_t mismatched = 0;
    std::size_t matched = 0;
    std::size_t otherOrder = 0;  // mismatches that the other byte order matches
};

// One list checked line by line as it is read: only the line in work is held, and each
// verdict is written (and flushed) as soon as its file is hashed.
class ListCheck {
public:
    // Holds only references and a view: the arguments, streams, notifier, progress line and the
    // text behind listName must outlive the check.
    ListCheck(const Arguments& args, const CliStreams& io, ConsoleNotifier& notifier,
              ProgressLine& progress, std::string_view listName)
        : m_args(args), m_io(io), m_notifier(notifier), m_progress(progress), m_name(listName) {}

    // Checks every line of `list`; false when a stop request ended it.
    bool Run(std::istream& list) {
        std::string line;
        // The number counts every line read, skipped ones too, so a warning names the line's place
        // in the list.
        for (std::size_t number = 1; std::getline(list, line); ++number) {
            // Skipped lines touch no count; Check returns false only for a stop request, which
            // ends the list at once.
            if (!IsSkippedListLine(line) && !Check(line, number))
                return false;
        }
        return true;
    }

    // The summary of the list on the error stream; whether it passed.
    bool Conclude();

private:
    bool Check(const std::string& line, std::size_t number);
    // Under --status nothing is printed; otherwise the verdict is written above the progress line
    // and flushed at once.
    void Print(const std::string& display, std::string_view verdict) {
        if (m_args.report != CheckReport::Status)
            m_progress.WriteAbove(m_io.out, display + ": " + std::string(verdict) + "\n");
        m_io.out.flush();
    }
    [[nodiscard]] DigestOrder Order(bool other) const {
        // The != acts as exclusive or: with bytes false, Order(false) is LastByteFirst and
        // Order(true) is FirstByteFirst, and --bytes swaps the two.
        return m_args.bytes != other ? DigestOrder::FirstByteFirst : DigestOrder::LastByteFirst;
    }

    const Arguments& m_args;
    const CliStreams& m_io;
    ConsoleNotifier& m_notifier;
    ProgressLine& m_progress;
    std::string_view m_name;
    Tally m_tally;
};

bool ListCheck::Check(const std::string& line, std::size_t number) {
    const std::optional<ListedChecksum> sum = ParseChecksumLine(line, Order(false));
    if (!sum) {
        ++m_tally.improper;
        // Standard output is flushed first, so the warning on the error stream comes after the
        // verdicts already printed.
        if (m_args.report == CheckReport::Warn) {
            m_io.out.flush();
            m_notifier.Say(Fill(Tr("%s: %s: improperly formatted %s checksum line"),
                                {QuotedName(m_name), std::to_string(number), kTagName}));
        }
        // An improper line does not stop the list; it counts against it only in Conclude.
        return true;
    }
    ++m_tally.proper;
    m_progress.TrackNext(sum->path);
    const FileChecksum checksum = HashPath(sum->path, m_io, m_progress);
    // A stop during hashing ends the list with no verdict for this line.
    if (checksum.why.stopped)
        return false;
    if (checksum.result != 0) {
        // Under --ignore-missing a file whose open failed with ENOENT is passed over silently; a
        // file that opened and then failed to read is still reported.
        if (m_args.ignoreMissing && !checksum.why.opened && checksum.why.error == ENOENT)
            return true;
        m_io.out.flush();
        // The reason goes to the error stream first, then the FAILED verdict to standard output.
        ReportHashFailure(m_notifier, sum->path, checksum.why);
        Print(sum->display, Tr("FAILED open or read"));
        ++m_tally.unreadable;
    } else if (checksum.digest == sum->digest) {
        // --quiet drops only the OK lines; FAILED lines still print.
        if (m_args.report != CheckReport::Quiet)
            Print(sum->display, Tr("OK"));
        ++m_tally.matched;
    } else {
        Print(sum->display, Tr("FAILED"));
        ++m_tally.mismatched;
        // The line is parsed again in the other byte order; if that matches, Conclude can suggest
        // flipping --bytes, but this line still counts as a mismatch.
        const auto reread = ParseChecksumLine(line, Order(true));
        if (reread && reread->digest == checksum.digest)
            ++m_tally.otherOrder;
    }
    return true;
}

bool ListCheck::Conclude() {
    const Tally& t = m_tally;
    // A list with no proper lines fails with an error even under --status, and none of its other
    // warnings are printed.
    if (t.proper == 0) {
        m_notifier.Error(m_name, Tr("no properly formatted checksum lines found"));
        return false;
    }
    // --status silences the whole summary; only the result counts.
    if (m_args.report != CheckReport::Status) {
        if (t.improper > 0)
            m_notifier.Say(Warning(t.improper, "WARNING: %s line is improperly formatted",
                                   "WARNING: %s lines are improperly formatted"));
        if (t.unreadable > 0)
            m_notifier.Say(Warning(t.unreadable, "WARNING: %s listed file could not be read",
                                   "WARNING: %s listed files could not be read"));
        if (t.mismatched > 0)
            m_notifier.Say(Warning(t.mismatched, "WARNING: %s computed checksum did NOT match",
                                   "WARNING: %s computed checksums did NOT match"));
        if (t.otherOrder > 0)
            m_notifier.Say(
                m_args.bytes
                    ? Warning(t.otherOrder,
                              "WARNING: %s listed checksum is in the other byte order (check "
                              "without --bytes)",
                              "WARNING: %s listed checksums are in the other byte order (check "
                              "without --bytes)")
                    : Warning(t.otherOrder,
                              "WARNING: %s listed checksum is in the other byte order (check "
                              "with --bytes)",
                              "WARNING: %s listed checksums are in the other byte order (check "
                              "with --bytes)"));
        // Printed when every listed file was passed over as missing or none of the rest matched.
        if (m_args.ignoreMissing && t.matched == 0)
            m_notifier.Say(Fill(Tr("%s: no file was verified"), {QuotedName(m_name)}));
    }
    // Passing needs at least one match, so a list whose files were all missing under
    // --ignore-missing fails; improper lines fail the list only with --strict.
    return t.matched > 0 && t.mismatched == 0 && t.unreadable == 0 &&
           !(m_args.strict && t.improper > 0);
}

}  // namespace

int RunCheck(const Arguments& args, const CliStreams& io) {
    ConsoleNotifier notifier(io.err);
    const StopOnSignals stop;
    ProgressLine progress(io.err, io.errDescriptor, args.progress, {}, true, &stop);
    notifier.SetProgressLine(&progress);
    bool passed = true;
    for (const std::string& list : args.paths) {
        const std::string_view listName = NameInMessages(list);
        std::ifstream file;
        // "-" reads standard input; any other list is opened as a file, and a failure to open
        // marks the run failed and moves on to the next list.
        if (list != "-") {
            file.open(list, std::ios::binary);
            if (!file) {
                // errno is read right after the failed open, before any other call can change it.
                notifier.Error(listName, FailureKind::Open, errno);
                passed = false;
                continue;
            }
        }
        std::istream& input = list == "-" ? io.in : file;
        ListCheck check(args, io, notifier, progress, listName);
        // A stop request ends the whole run: the progress line is finished, the remaining lists go
        // unchecked, and the status is 128 plus the signal's number.
        if (!check.Run(input)) {
            progress.Finish();
            return 128 + StopOnSignals::Signal();
        }
        // A read error fails the list without its summary, even if some of its lines were already
        // checked.
        if (input.bad()) {
            notifier.Error(listName, FailureKind::Read);
            passed = false;
            continue;
        }
        // Conclude is called first so that it runs, and prints its summary, even after an earlier
        // list failed.
        passed = check.Conclude() && passed;
    }
    progress.Finish();
    return passed ? 0 : 1;
}

}  // namespace kestrin
