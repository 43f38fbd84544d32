#pragma once

#include <string_view>

namespace kestrin {

// What a single-file operation failed at. From OutputExists on they are refusals, made
// before anything on disk changes.
enum class FailureKind {
    Open,          // the file to read (or to rewrite) cannot be opened
    Memory,        // the buffers cannot be allocated
    Create,        // the output cannot be created or put in place
    Read,          // a read failed or came up short
    Write,         // a write failed or came up short
    OutputExists,  // the output exists and the caller's options keep it
    NotInPlace,    // the file would be decoded in place, which the caller's options refuse
    InUse,         // another run is decoding the file in place
    SameFile,      // the batch coded this file already, under another path or the same
    BatchOutput,   // the output, or the file to rewrite, was written earlier in the batch
};

// The operation that failed.
enum class CodingOperation {
    Encode,         // into the coded copy in the current directory
    Decode,         // a coded copy into the decoded copy beside it
    DecodeInPlace,  // a file without the copy prefix, into itself
};

// One failure of a single-file operation: what failed, the files concerned and the system's
// reason. Each caller words it in its own way.
struct Failure {
    FailureKind kind = FailureKind::Open;
    CodingOperation operation = CodingOperation::Encode;
    std::string_view path{};    // the file the operation was given, as given
    std::string_view output{};  // the file it writes: the coded or decoded copy, or `path` in place
    // SameFile: the path under which the batch coded the file; BatchOutput: the file whose
    // coding wrote the output (or the file to rewrite).
    std::string_view other{};
    // The file the failure is about: `path`, `output`, or the folder that refused the output;
    // empty when it is about no file ("Memory").
    std::string_view file{};
    int error = 0;  // the system's errno, when it gave a reason
};

// Whether `failure` came while a file decoded in place was being written anew: the file is then
// left whole as it was, coded, which is worth saying to a user who watched it being decoded.
[[nodiscard]] constexpr bool LeftCodedFileAsItWas(const Failure& failure) {
    return failure.operation == CodingOperation::DecodeInPlace &&
           (failure.kind == FailureKind::Read || failure.kind == FailureKind::Write);
}

// How operations report: one call per failure or notice. The dialog shows a modal box, the
// command line prints, tests record.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void warning(std::string_view caption, std::string_view text) = 0;
    virtual void information(std::string_view caption, std::string_view text) = 0;
    // A single-file operation's failure.
    virtual void failure(const Failure& failure) = 0;
};

}  // namespace kestrin
