#include "cli/console_notifier.h"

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
    Failure hinted = failure;
    if (failure.kind == FailureKind::OutputExists)
        hinted.message = kOutputExistsHinted;
    else if (failure.kind == FailureKind::NotInPlace)
        hinted.message = kNotInPlaceHinted;
    warning(hinted.caption, hinted.Text());
}

}  // namespace kestrin
