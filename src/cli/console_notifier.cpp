/*
 * Words and writes every command-line message as one line on err, each line starting with the
 * program's name, and remembers whether any message was a failure. failure, NoPasswordFrom and
 * Error build their lines through ErrorLine, which adds the quoted name and the system's text for
 * the errno. WhatFailed turns a FailureKind into the words that follow the name. Every line goes
 * through Write, which writes it above the progress line once SetProgressLine has given one.
 */
#include "cli/console_notifier.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "cli/arguments.h"
#include "cli/password_input.h"
#include "cli/progress_line.h"
#include "cli/translation.h"
#include "platform/files.h"

namespace kestrin {

namespace {

// What an operation's failure of `kind` says after the file's name; a refusal's wording says
// which option lifts it. The batch's refusals name the file's other path in their wording.
std::string WhatFailed(FailureKind kind, std::string_view other = {}) {
    // A kind that matches no case falls through to the empty string at the end.
    switch (kind) {
        case FailureKind::Open:
            return Tr("cannot open");
        case FailureKind::Memory:
            return Tr("cannot allocate memory");
        case FailureKind::Create:
            return Tr("cannot create");
        case FailureKind::Read:
            return Tr("cannot read");
        case FailureKind::Write:
            return Tr("cannot write");
        case FailureKind::OutputExists:
            return Tr("output exists, not replaced (--force replaces it)");
        case FailureKind::NotInPlace:
            return Tr("not a coded copy, not decoded in place (--in-place decodes it where it is)");
        case FailureKind::InUse:
            return Tr("file is in use by another run, not decoded");
        case FailureKind::SameFile:
            // other is the path that the same file was already coded as earlier in the batch.
            return Fill(Tr("already coded in this batch as %s, not coded again"), {other});
        case FailureKind::BatchOutput:
            return Fill(Tr("written in this batch from %s, not replaced"), {other});
    }
    return {};
}

// "kestrin-cli: NAME: WHAT: REASON"; without NAME when there is none.
std::string ErrorLine(const std::string_view* name, std::string_view what, int error) {
    // For example, name "a", what "cannot read" and EIO give the program's name, the quoted "a",
    // "cannot read" and the system's text for EIO, joined by ": ". With error 0 the last part is
    // left off, and with a null name the name part is left off.
    std::string line{kProgram};
    line += ": ";
    if (name != nullptr) {
        line += QuotedName(*name);
        line += ": ";
    }
    line += what;
    if (error != 0) {
        line += ": ";
        line += Tr(ErrorText(error));
    }
    return line;
}

}  // namespace

// Only the exact string "-" is renamed; every other path is shown as it stands.
std::string_view NameInMessages(std::string_view path) {
    return path == "-" ? Tr(kStandardInput) : path;
}

// A warning counts as a failure for AnyFailure, while information does not.
void ConsoleNotifier::warning(std::string_view /*caption*/, std::string_view text) {
    m_anyFailure = true;
    Say(Tr(text));
}

void ConsoleNotifier::information(std::string_view /*caption*/, std::string_view text) {
    Say(Tr(text));
}

void ConsoleNotifier::failure(const Failure& failure) {
    m_anyFailure = true;
    // A failure about no file (memory) is about the file in work.
    const std::string_view name = failure.file.empty() ? failure.path : failure.file;
    // A folder where the output would go is no output that --force could replace.
    std::error_code ignored;
    // If the directory check itself fails, the error is ignored and the usual OutputExists
    // wording, with its --force hint, is used.
    if (failure.kind == FailureKind::OutputExists &&
        std::filesystem::is_directory(std::filesystem::path(name), ignored)) {
        // The message reads "cannot create" followed by the system's text for EISDIR.
        Write(ErrorLine(&name, WhatFailed(FailureKind::Create), EISDIR));
        return;
    }
    std::string line = ErrorLine(&name, WhatFailed(failure.kind, failure.other), failure.error);
    // The sentence is added only when LeftCodedFileAsItWas holds for this failure.
    if (LeftCodedFileAsItWas(failure)) {
        line += ". ";
        line += Tr("The coded file is left as it was.");
    }
    Write(line);
}

// Every missing password counts as a failure, whatever the reason.
void ConsoleNotifier::NoPasswordFrom(NoPassword why, std::string_view source, int error) {
    m_anyFailure = true;
    std::string what;
    switch (why) {
        case NoPassword::Unopened:
            what = Tr("cannot open the password file");
            break;
        case NoPassword::Unreadable:
            what = Tr("cannot read the password");
            break;
        case NoPassword::Empty:
            what = Tr("no password could be read");
            break;
        case NoPassword::LineTooLong:
            // The limit is filled in at run time from kMaxPasswordLine.
            what = Fill(Tr("line longer than %s bytes, not read further"),
                        {std::to_string(kMaxPasswordLine)});
            break;
    }
    // An empty source means the terminal, so the line carries no name.
    Write(ErrorLine(source.empty() ? nullptr : &source, what, error));
}

void ConsoleNotifier::Error(std::string_view name, std::string_view what, int error) {
    m_anyFailure = true;
    Write(ErrorLine(&name, what, error));
}

void ConsoleNotifier::Error(std::string_view name, FailureKind kind, int error) {
    Error(name, WhatFailed(kind), error);
}

void ConsoleNotifier::Say(std::string_view text) {
    std::string line{kProgram};
    line += ": ";
    line += text;
    Write(line);
}

// Each line is flushed at once so that it shows up before a later progress update or the process's
// exit.
void ConsoleNotifier::Write(const std::string& line) {
    if (m_progress != nullptr) {
        m_progress->WriteAbove(m_err, line + '\n');
        m_err.flush();
    } else {
        m_err << line << '\n' << std::flush;
    }
}

}  // namespace kestrin
