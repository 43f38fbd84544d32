#include "cli/console_notifier.h"

namespace kestrin {

void ConsoleNotifier::warning(std::string_view caption, std::string_view text) {
    m_anyFailure = true;
    m_err << caption << ": " << text << '\n' << std::flush;
}

void ConsoleNotifier::information(std::string_view caption, std::string_view text) {
    m_err << caption << ": " << text << '\n' << std::flush;
}

}  // namespace kestrin
