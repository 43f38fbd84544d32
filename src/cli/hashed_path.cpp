/*
 * Hashes one path for the checksum command and reports a path that could not be hashed. For "-",
 * it reads through io's input descriptor when there is one. Otherwise it reads io.in in 64 KiB
 * blocks, checking for a stop before each block and advancing the progress by the bytes read.
 */
#include "cli/hashed_path.h"

#include <cstdint>
#include <vector>

namespace kestrin {

FileChecksum HashPath(const std::string& path, const CliStreams& io, Progress& progress) {
    FileChecksum checksum;
    if (path != "-") {
        checksum.result = HashFile(path, checksum.digest, &checksum.why, &progress);
        return checksum;
    }
    if (io.inDescriptor >= 0) {
        InputFile input;
        input.Adopt(io.inDescriptor);
        checksum.result = HashInput(input, checksum.digest, &checksum.why, &progress);
        return checksum;
    }
    std::istream& in = io.in;
    // The stream needs no opening, so any failure on it is reported as "cannot read".
    checksum.why.opened = true;
    // This clears eof and fail left by earlier reads but keeps badbit, so a stream that is already
    // bad ends as a failure.
    in.clear(in.rdstate() & std::ios::badbit);
    GostHash94 hash;
    std::vector<char> buffer(1 << 16);
    while (in) {
        if (progress.StopRequested()) {
            checksum.why.stopped = true;
            return checksum;
        }
        // The last read comes up short and sets eof and fail, which ends the loop; its gcount
        // bytes are still hashed.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto n = static_cast<std::size_t>(in.gcount());
        hash.Update(reinterpret_cast<const uint8_t*>(buffer.data()), n);
        progress.Advance(n);
    }
    // On a bad stream the function returns without setting result or digest.
    if (in.bad())
        return checksum;
    checksum.result = 0;
    checksum.digest = hash.Finish();
    return checksum;
}

void ReportHashFailure(ConsoleNotifier& notifier, const std::string& path, const HashFailure& why) {
    // opened decides the wording: "cannot open" before the input was opened, "cannot read" after.
    notifier.Error(NameInMessages(path), why.opened ? FailureKind::Read : FailureKind::Open,
                   why.error);
}

}  // namespace kestrin
