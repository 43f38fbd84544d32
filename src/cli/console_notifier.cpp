#include "cli/console_notifier.h"

#include <cstring>
#include <string>

namespace kestrin {

namespace {

// The refusals of the command line's options, each with the option that lifts it.
constexpr std::string_view kOutputExistsHinted =
    "Output file exists, not replaced (--force replaces it): ";
constexpr std::string_view kNotInPlaceHinted =
    "Not a coded copy, not decoded in place (--in-place decodes it where it is): ";

}  // namespace

void ConsoleNotifier::warning(std::string_view caption, std::string_view text) {
    m_anyFailure = true;
    m_err << caption << ": " << text << '\n' << std::flush;
}

void ConsoleNotifier::information(std::string_view caption, std::string_view text) {
    m_err << caption << ": " << text << '\n' << std::flush;
}

void ConsoleNotifier::failure(const Failure& failure) {
    std::string text{failure.kind == FailureKind::OutputExists ? kOutputExistsHinted
                     : failure.kind == FailureKind::NotInPlace ? kNotInPlaceHinted
                                                               : failure.message};
    text += failure.path;
    if (failure.error != 0) {
        text += ": ";
        if (failure.FailedFile() != failure.path) {
            text += failure.FailedFile();
            text += ": ";
        }
        text += std::strerror(failure.error);
    }
    if (!failure.note.empty()) {
        text += ". ";
        text += failure.note;
    }
    warning(failure.caption, text);
}

}  // namespace kestrin
