/*
 * Runs the checksum command: it hashes each path and writes one checksum line per path to out, or
 * a failure message to err in its place. Each "-" is hashed first, on the calling thread; the
 * other paths then go to HashFiles together, and their results are put back in the paths' own
 * places. A stop request anywhere ends the run with 128 plus the signal number, and no lines are
 * written. Otherwise the exit status is 1 when the notifier saw any failure.
 */
#include "cli/runners.h"

#include "checksum/checksum_lines.h"
#include "checksum/file_digest.h"
#include "cli/console_notifier.h"
#include "cli/hashed_path.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"

#include <string>
#include <vector>

namespace kestrin {

int RunChecksum(const Arguments& args, const CliStreams& io) {
    ConsoleNotifier notifier(io.err);
    const StopOnSignals stop;
    ProgressLine progress(io.err, io.errDescriptor, args.progress, args.paths, true, &stop);
    notifier.SetProgressLine(&progress);
    const std::vector<std::string>& paths = args.paths;

    // Standard input first, on this thread; then the files, on both cores.
    std::vector<FileChecksum> checksums(paths.size());
    std::vector<std::string> files;
    // Each "-" is hashed where it stands in the path list. A stopped one ends this loop, so the
    // entries after it keep their default state.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] != "-") {
            files.push_back(paths[i]);
            continue;
        }
        progress.Track(i);
        checksums[i] = HashPath(paths[i], io, progress);
        if (checksums[i].why.stopped)
            break;
    }
    // TrackAll stops tracking any single path, because HashFiles works on several files at once.
    progress.TrackAll();
    bool stopped = progress.StopRequested();
    if (!stopped) {
        std::vector<FileChecksum> hashed = HashFiles(files, &progress);
        // next walks hashed in the order files was filled, so hashed[next] belongs to the next
        // path that is not "-".
        for (std::size_t i = 0, next = 0; i < paths.size(); ++i) {
            if (paths[i] != "-")
                checksums[i] = std::move(hashed[next++]);
        }
    }
    progress.Finish();
    // A stop that came after every file was hashed changes nothing.
    for (const FileChecksum& checksum : checksums)
        stopped = stopped || checksum.why.stopped;
    // For example, SIGINT (2) gives exit status 130.
    if (stopped)
        return 128 + StopOnSignals::Signal();

    // When both --groups and --tag are given, --groups wins.
    const ChecksumForm form = args.groups ? ChecksumForm::Groups
                              : args.tag  ? ChecksumForm::Tagged
                                          : ChecksumForm::Compact;
    const DigestOrder order = args.bytes ? DigestOrder::FirstByteFirst : DigestOrder::LastByteFirst;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (checksums[i].result != 0) {
            // Flushing out first keeps the checksum lines already written ahead of this message
            // when both streams reach the same place.
            io.out.flush();
            ReportHashFailure(notifier, paths[i], checksums[i].why);
            continue;
        }
        io.out << ChecksumLine(checksums[i].digest, paths[i], form, order, !args.zero)
               << (args.zero ? '\0' : '\n');
    }
    return notifier.AnyFailure() ? 1 : 0;
}

}  // namespace kestrin
