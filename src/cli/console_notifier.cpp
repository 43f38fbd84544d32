#include "cli/console_notifier.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>

#include "cli/arguments.h"
#include "cli/password_input.h"
#include "cli/progress_line.h"
#include "cli/translation.h"
#include "platform/files.h"

namespace kestrin {

namespace {

// What an operation's failure of `kind` says after the file's name; nothing for the
// refusals, which keep the text of their message.
std::string_view WhatFailed(FailureKind kind) {
    switch (kind) {
        case FailureKind::Open:
            return Tr("cannot open");
        case FailureKind::Length:
            return Tr("cannot get the length");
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
        case FailureKind::SameFile:
        case FailureKind::BatchOutput:
            break;
    }
    return {};
}

// A refusal's message as the middle of an error line: "Already coded in this batch as a,
// not coded again: " gives "already coded in this batch as a, not coded again".
std::string AsMiddle(std::string_view message) {
    std::string text = TrAround(message);
    while (!text.empty() && (text.back() == ' ' || text.back() == ':'))
        text.pop_back();
    // The first letter in lower case, in the user's character set.
    std::mbstate_t state{};
    wchar_t first = 0;
    const std::size_t length = std::mbrtowc(&first, text.data(), text.size(), &state);
    if (length == 0 || length > text.size())
        return text;
    char lower[MB_LEN_MAX];
    state = {};
    const std::size_t written = std::wcrtomb(
        lower, static_cast<wchar_t>(std::towlower(static_cast<wint_t>(first))), &state);
    if (written != static_cast<std::size_t>(-1))
        text.replace(0, length, lower, written);
    return text;
}

// "kestrin-cli: NAME: WHAT: REASON"; without NAME when there is none.
std::string ErrorLine(const std::string_view* name, std::string_view what, int error) {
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

void ConsoleNotifier::warning(std::string_view /*caption*/, std::string_view text) {
    m_anyFailure = true;
    Say(Tr(text));
}

void ConsoleNotifier::information(std::string_view /*caption*/, std::string_view text) {
    Say(Tr(text));
}

void ConsoleNotifier::failure(const Failure& failure) {
    m_anyFailure = true;
    const std::string_view what = WhatFailed(failure.kind);
    std::string_view name = failure.FailedFile();
    const bool named = !name.empty() || m_subject.has_value();
    if (name.empty() && m_subject)
        name = *m_subject;
    // A folder where the output would go is no output that --force could replace.
    std::error_code ignored;
    if (failure.kind == FailureKind::OutputExists &&
        std::filesystem::is_directory(std::filesystem::path(name), ignored)) {
        Write(ErrorLine(&name, WhatFailed(FailureKind::Create), EISDIR));
        return;
    }
    std::string line =
        ErrorLine(named ? &name : nullptr,
                  what.empty() ? AsMiddle(failure.message) : std::string(what), failure.error);
    if (!failure.note.empty()) {
        line += ". ";
        line += Tr(failure.note);
    }
    Write(line);
}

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
            what = Fill(Tr("line longer than %s bytes, not read further"),
                        {std::to_string(kMaxPasswordLine)});
            break;
    }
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

void ConsoleNotifier::Write(const std::string& line) {
    if (m_progress != nullptr) {
        m_progress->WriteAbove(m_err, line + '\n');
        m_err.flush();
    } else {
        m_err << line << '\n' << std::flush;
    }
}

}  // namespace kestrin
