#include "cli/console_notifier.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "cli/arguments.h"
#include "cli/progress_line.h"
#include "cli/translation.h"

namespace kestrin {

namespace {

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

bool NeedsQuotes(std::string_view name) {
    if (name.empty())
        return true;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u) &&
            std::string_view("_-+,./%=@").find(c) == std::string_view::npos)
            return true;
    }
    return false;
}

std::string ControlEscape(unsigned char c) {
    switch (c) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    return hex;
}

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
        line += std::strerror(error);
    }
    return line;
}

}  // namespace

std::string QuotedName(std::string_view name) {
    if (!NeedsQuotes(name))
        return std::string(name);
    std::string quoted;
    bool open = false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (IsControl(u)) {
            if (open)
                quoted += '\'';
            open = false;
            quoted += "$'" + ControlEscape(u) + "'";
            continue;
        }
        if (!open)
            quoted += '\'';
        open = true;
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    if (open)
        quoted += '\'';
    return quoted.empty() ? "''" : quoted;
}

void ConsoleNotifier::warning(std::string_view /*caption*/, std::string_view text) {
    m_anyFailure = true;
    Say(Tr(text));
}

void ConsoleNotifier::information(std::string_view /*caption*/, std::string_view text) {
    Say(Tr(text));
}

void ConsoleNotifier::failure(const Failure& failure) {
    m_anyFailure = true;
    // The command line's own failures carry its words; the core's are worded by their kind.
    const std::string_view what =
        failure.caption == kProgram ? std::string_view{} : WhatFailed(failure.kind);
    std::string_view name = failure.FailedFile();
    const bool named = !name.empty() || m_subject.has_value();
    if (name.empty() && m_subject)
        name = *m_subject;
    std::string line =
        ErrorLine(named ? &name : nullptr,
                  what.empty() ? AsMiddle(failure.message) : std::string(what), failure.error);
    if (!failure.note.empty()) {
        line += ". ";
        line += Tr(failure.note);
    }
    Write(line);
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
