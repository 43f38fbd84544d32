#pragma once

#include <ostream>
#include <string_view>

#include "platform/notifier.h"

namespace kestrin {

// The command line's Notifier: every report is one line "Caption: text" on `err` (standard
// error in kestrin-cli). Warnings and failures are remembered; information is not. The two
// refusals name the option that lifts them.
class ConsoleNotifier final : public Notifier {
public:
    explicit ConsoleNotifier(std::ostream& err) : m_err(err) {}

    void warning(std::string_view caption, std::string_view text) override;
    void information(std::string_view caption, std::string_view text) override;
    void failure(const Failure& failure) override;

    // Whether any warning was reported since construction.
    [[nodiscard]] bool AnyFailure() const { return m_anyFailure; }

private:
    std::ostream& m_err;
    bool m_anyFailure = false;
};

}  // namespace kestrin
