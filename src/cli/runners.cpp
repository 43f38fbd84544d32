/*
 * Carries out the three parsed commands: coding files with one password, writing checksum lines,
 * and checking files against a checksum list. Each runner pairs a ConsoleNotifier on io.err with a
 * ProgressLine attached to it, asks the progress line's StopRequested between files, and returns
 * 128 plus the noted signal when one arrived. HashListed serves both checksum runners and reads
 * io.in itself when the path is "-", so "-" never reaches HashFile or HashFiles. The exit status
 * comes from the notifier's record of failures together with each runner's own results or counts.
 */
#include "cli/runners.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "checksum/checksum_lines.h"
#include "checksum/file_digest.h"
#include "cli/console_notifier.h"
#include "cli/password.h"
#include "cli/password_input.h"
#include "cli/progress_line.h"
#include "cli/translation.h"
#include "filecoding/coding_batch.h"
#include "filecoding/commands.h"
#include "filecoding/file_coding.h"

namespace kestrin {

namespace {

// Standard input, as messages name it.
constexpr std::string_view kStandardInput = "standard input";

// "WARNING: " and the form of `one` or `many` for `n` in the user's language, "%s" filled in
// with `n`.
std::string Warning(std::size_t n, const char* one, const char* many) {
    // TrN picks the plural form for n, then Fill puts n's digits in place of its "%s"; for n = 3
    // the English many-form gives "WARNING: 3 lines are improperly formatted".
    return Fill(TrN(one, many, n), {std::to_string(n)});
}

// Reports a file that a checksum run could not hash: the step that failed, then the system's
// reason.
void ReportHashFailure(ConsoleNotifier& notifier, const std::string& path, const HashFailure& why) {
    // why.opened tells a read failure from an open failure; "-" is named by the translated name of
    // standard input rather than by a dash.
    notifier.Error(path == "-" ? Tr(kStandardInput) : std::string_view(path),
                   why.opened ? FailureKind::Read : FailureKind::Open, why.error);
}

// Whether --check passes over a list's line without a word: empty, or a "#" comment.
bool IsSkipped(const std::string& line) {
    // A lone "\r" is skipped too, so a blank line in a list with CRLF line ends is not counted as
    // improper.
    return line.empty() || line[0] == '#' || line == "\r";
}

// HashFile for `path`, or for the rest of `in` when it is "-".
FileChecksum HashListed(const std::string& path, std::istream& in, Progress& progress) {
    FileChecksum checksum;
    if (path != "-") {
        checksum.result = HashFile(path, checksum.digest, &checksum.why, &progress);
        return checksum;
    }
    // Standard input has no open step, so opened is set first and any failure below counts as a
    // read failure.
    checksum.why.opened = true;
    // Keeps only badbit: eof and fail from an earlier "-" are cleared, so a second "-" reads zero
    // bytes and yields the digest of empty input, while a stream already bad skips the loop and
    // fails.
    in.clear(in.rdstate() & std::ios::badbit);
    GostHash94 hash;
    std::vector<char> buffer(1 << 16);
    // Each pass reads up to 64 KiB; the last short read sets eof and fail, but its gcount bytes
    // are still hashed before the loop ends.
    while (in) {
        // Checked before each block, so a stop request ends the read within one block, with
        // neither result nor digest set.
        if (progress.StopRequested()) {
            checksum.why.stopped = true;
            return checksum;
        }
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        hash.Update(reinterpret_cast<const uint8_t*>(buffer.data()), n);
        progress.Advance(n);
    }
    // Returns without setting result or digest, so the hash of a partial read is dropped.
    if (in.bad())
        return checksum;
    checksum.result = 0;
    checksum.digest = hash.Finish();
    return checksum;
}

}  // namespace

int RunCoding(const Arguments& args, const CliStreams& io) {
    // The terminal is opened only when no password file is given; without one, the run stops with
    // the usage-error status before any file is touched.
    File terminal;
    if (!args.passwordFile) {
        terminal = OpenTerminal(io.terminal);
        if (!terminal.IsOpen()) {
            return WriteUsageError(
                io.err, Tr("no terminal to ask the password on; give --password-file FILE"));
        }
    }
    const bool encode = args.command == RunCommand::Encode;
    ConsoleNotifier notifier(io.err);
    std::string password;
    const WipeOnExit wipePassword(password);
    if (!TakePassword(encode ? Command::Encode : Command::Decode, args.passwordFile, terminal,
                      io.in, notifier, password))
        return 1;
    // Closed as soon as the password is taken, so the terminal is not held while the files are
    // coded.
    terminal.Close();

    ProgressLine progress(io.err, io.errDescriptor, args.progress, args.paths, false);
    notifier.SetProgressLine(&progress);
    // One batch and one options object serve every path, so each call sees the files the batch
    // coded earlier in the run.
    CodingBatch batch;
    CodingOptions options;
    options.replaceExisting = args.force;
    options.allowInPlace = args.inPlace;
    options.progress = &progress;
    options.batch = &batch;
    bool allDone = true;
    for (std::size_t i = 0; i < args.paths.size(); ++i) {
        // A stop request ends the loop before the next file starts; the file in work is left to
        // EncodeFile or DecodeFile.
        if (progress.StopRequested())
            break;
        const std::string& path = args.paths[i];
        progress.Track(i);
        notifier.SetSubject(path);
        const CodingResult result = encode ? EncodeFile(path, password, notifier, options)
                                           : DecodeFile(path, password, notifier, options);
        // A failure does not stop the loop: later paths are still coded, and allDone only records
        // that one failed.
        allDone = allDone && result == CodingResult::Done;
    }
    progress.Finish();
    // A noted signal wins over every other status: 128 plus its number, e.g. 130 for SIGINT (2).
    if (StopOnSignals::Signal() != 0)
        return 128 + StopOnSignals::Signal();
    // The notifier is checked too, so a failure it reported while the result was still Done still
    // gives 1.
    return allDone && !notifier.AnyFailure() ? 0 : 1;
}

int RunChecksum(const Arguments& args, const CliStreams& io) {
    ConsoleNotifier notifier(io.err);
    ProgressLine progress(io.err, io.errDescriptor, args.progress, args.paths, true);
    notifier.SetProgressLine(&progress);
    const std::vector<std::string>& paths = args.paths;

    // Standard input first, on this thread; then the files, on both cores.
    std::vector<FileChecksum> checksums(paths.size());
    std::vector<std::string> files;
    // Each "-" is hashed here, in path order, from the rest of io.in; other paths are only
    // collected. A stop during a "-" breaks out before later entries.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] != "-") {
            files.push_back(paths[i]);
            continue;
        }
        progress.Track(i);
        checksums[i] = HashListed(paths[i], io.in, progress);
        if (checksums[i].why.stopped)
            break;
    }
    progress.TrackAll();
    // After a stop, HashFiles is not called, and the files' checksums stay as default-constructed.
    if (!progress.StopRequested()) {
        std::vector<FileChecksum> hashed = HashFiles(files, &progress);
        // hashed follows the order of files, so next walks it alongside paths, passing over the
        // "-" entries already filled. For paths a, -, b: hashed[0] goes to checksums[0] and
        // hashed[1] to checksums[2].
        for (std::size_t i = 0, next = 0; i < paths.size(); ++i) {
            if (paths[i] != "-")
                checksums[i] = std::move(hashed[next++]);
        }
    }
    progress.Finish();
    if (StopOnSignals::Signal() != 0)
        return 128 + StopOnSignals::Signal();

    // --groups takes precedence over --tag; Compact is the form when neither is given.
    const ChecksumForm form = args.groups ? ChecksumForm::Groups
                              : args.tag  ? ChecksumForm::Tagged
                                          : ChecksumForm::Compact;
    const DigestOrder order = args.bytes ? DigestOrder::FirstByteFirst : DigestOrder::LastByteFirst;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Each failure is reported in its path's place, after flushing io.out so that it follows
        // the lines already written.
        if (checksums[i].result != 0) {
            io.out.flush();
            ReportHashFailure(notifier, paths[i], checksums[i].why);
            continue;
        }
        // With --zero the last argument is false and each line ends in NUL instead of a newline.
        io.out << ChecksumLine(checksums[i].digest, paths[i], form, order, !args.zero)
               << (args.zero ? '\0' : '\n');
    }
    // The status comes from the notifier alone, not from the checksums' results.
    return notifier.AnyFailure() ? 1 : 0;
}

int RunCheck(const Arguments& args, const CliStreams& io) {
    // args.checkList must hold a value here.
    const std::string& list = *args.checkList;
    const std::string_view listName = list == "-" ? Tr(kStandardInput) : std::string_view(list);
    ConsoleNotifier notifier(io.err);
    std::ifstream file;
    std::istream* input = &io.in;
    if (list != "-") {
        // Binary mode reads bytes as they are, leaving any "\r" at line ends for IsSkipped and
        // ParseChecksumLine.
        file.open(list, std::ios::binary);
        if (!file) {
            notifier.Error(listName, FailureKind::Open, errno);
            return 1;
        }
        input = &file;
    }
    // The whole list first, so that the progress line knows how many files there are.
    std::vector<std::string> lines;
    for (std::string line; std::getline(*input, line);)
        lines.push_back(std::move(line));
    // Only badbit counts as a read error; the eof and fail that end the getline loop are normal.
    if (input->bad()) {
        notifier.Error(listName, FailureKind::Read);
        return 1;
    }
    const DigestOrder order = args.bytes ? DigestOrder::FirstByteFirst : DigestOrder::LastByteFirst;
    std::vector<std::optional<ListedChecksum>> listed;
    std::vector<std::string> paths;
    // listed keeps one slot per line, nullopt for skipped or unparsable ones, so index i finds
    // line i below; paths holds only the parsed entries, in order, for the progress line.
    for (const std::string& line : lines) {
        listed.push_back(IsSkipped(line) ? std::nullopt : ParseChecksumLine(line, order));
        if (listed.back())
            paths.push_back(listed.back()->path);
    }

    ProgressLine progress(io.err, io.errDescriptor, args.progress, paths, true);
    notifier.SetProgressLine(&progress);
    // With --status, print writes nothing, though the counts and exit status are still kept.
    const bool status = args.report == CheckReport::Status;
    auto print = [&](const std::string& display, std::string_view verdict) {
        if (!status)
            progress.WriteAbove(io.out, display + ": " + std::string(verdict) + "\n");
    };
    std::size_t improper = 0;
    std::size_t unreadable = 0;
    std::size_t mismatched = 0;
    std::size_t matched = 0;
    std::size_t otherOrder = 0;
    // i walks every line, entry only the parsed ones, so entry matches the index of the same file
    // in paths.
    for (std::size_t i = 0, entry = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsSkipped(line))
            continue;
        // A line neither skipped nor parsed is improper; i + 1 is its one-based line number in the
        // --warn message.
        if (!listed[i]) {
            ++improper;
            if (args.report == CheckReport::Warn) {
                io.out.flush();
                notifier.Say(Fill(Tr("%s: %s: improperly formatted %s checksum line"),
                                  {QuotedName(listName), std::to_string(i + 1), kTagName}));
            }
            continue;
        }
        const ListedChecksum& sum = *listed[i];
        progress.Track(entry++);
        const FileChecksum checksum = HashListed(sum.path, io.in, progress);
        // A stop ends the whole check at once, with no summaries printed.
        if (checksum.why.stopped) {
            progress.Finish();
            return 128 + StopOnSignals::Signal();
        }
        if (checksum.result != 0) {
            // --ignore-missing passes only over files that could not be opened because they do not
            // exist; other open errors and all read errors are still reported and counted.
            if (args.ignoreMissing && !checksum.why.opened && checksum.why.error == ENOENT)
                continue;
            io.out.flush();
            ReportHashFailure(notifier, sum.path, checksum.why);
            print(sum.display, Tr("FAILED open or read"));
            ++unreadable;
        } else if (checksum.digest == sum.digest) {
            if (args.report != CheckReport::Quiet)
                print(sum.display, Tr("OK"));
            ++matched;
        } else {
            print(sum.display, Tr("FAILED"));
            ++mismatched;
            // On a mismatch the same line is parsed again in the other byte order; if its digits
            // then equal the computed digest, the entry counts toward the byte-order warning.
            const DigestOrder other =
                args.bytes ? DigestOrder::LastByteFirst : DigestOrder::FirstByteFirst;
            const auto reread = ParseChecksumLine(line, other);
            if (reread && reread->digest == checksum.digest)
                ++otherOrder;
        }
    }
    progress.Finish();
    io.out.flush();
    // No parsed line at all, even when every line was a comment, is an error reported whatever
    // --status says.
    if (paths.empty()) {
        notifier.Error(listName, Tr("no properly formatted checksum lines found"));
        return 1;
    }
    if (!status) {
        if (improper > 0)
            notifier.Say(Warning(improper, "WARNING: %s line is improperly formatted",
                                 "WARNING: %s lines are improperly formatted"));
        if (unreadable > 0)
            notifier.Say(Warning(unreadable, "WARNING: %s listed file could not be read",
                                 "WARNING: %s listed files could not be read"));
        if (mismatched > 0)
            notifier.Say(Warning(mismatched, "WARNING: %s computed checksum did NOT match",
                                 "WARNING: %s computed checksums did NOT match"));
        if (otherOrder > 0)
            notifier.Say(
                args.bytes
                    ? Warning(otherOrder,
                              "WARNING: %s listed checksum is in the other byte order (check "
                              "without --bytes)",
                              "WARNING: %s listed checksums are in the other byte order (check "
                              "without --bytes)")
                    : Warning(otherOrder,
                              "WARNING: %s listed checksum is in the other byte order (check "
                              "with --bytes)",
                              "WARNING: %s listed checksums are in the other byte order (check "
                              "with --bytes)"));
        // With --ignore-missing every file may have been skipped; this message shows why the
        // status is then 1.
        if (args.ignoreMissing && matched == 0)
            notifier.Say(Fill(Tr("%s: no file was verified"), {QuotedName(listName)}));
    }
    // matched == 0 alone fails the run, e.g. a list whose every file was missing and skipped;
    // improper lines fail it only with --strict.
    const bool failed =
        matched == 0 || mismatched > 0 || unreadable > 0 || (args.strict && improper > 0);
    return failed ? 1 : 0;
}

}  // namespace kestrin
