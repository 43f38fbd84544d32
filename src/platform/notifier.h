#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// What a single-file operation failed at. From OutputExists on they are refusals, made
// before anything on disk changes.
enum class FailureKind {
    Open,          // the file to read (or to rewrite) cannot be opened
    Length,        // its length cannot be taken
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

// One failure of a single-file operation, as the dialog words it (`caption`; `message`
// followed directly by `path`, then `note` on a line of its own) and with what other callers
// need to word it their own way.
struct Failure {
    FailureKind kind = FailureKind::Open;
    std::string_view caption{};
    std::string_view message{};  // the fixed text
    std::string_view path{};     // the file the text names; empty for "Error memory allocation"
    int error = 0;               // the system's errno, when it gave a reason
    std::string_view file{};     // the file the system failed on, when not `path`
    std::string_view note{};     // what the failure left, when it needs saying

    // The text as the dialog shows it.
    [[nodiscard]] std::string Text() const {
        std::string text{message};
        text += path;
        if (!note.empty()) {
            text += '\n';
            text += note;
        }
        return text;
    }
    // The file the failure is about.
    [[nodiscard]] std::string_view FailedFile() const { return file.empty() ? path : file; }
};

// How operations report: one call per failure or notice. The dialog shows a modal box, the
// command line prints, tests record.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void warning(std::string_view caption, std::string_view text) = 0;
    virtual void information(std::string_view caption, std::string_view text) = 0;
    // A single-file operation's failure; by default the warning the dialog shows.
    virtual void failure(const Failure& failure) { warning(failure.caption, failure.Text()); }
};

}  // namespace kestrin
