#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "cli/password.h"
#include "cli/quoted_name.h"
#include "filecoding/notifier.h"

namespace kestrin {

class ProgressLine;

// Standard input ("-" among the paths), as messages name it.
inline constexpr std::string_view kStandardInput = "standard input";

// `path` as messages name it: "-" is standard input, in the user's language.
[[nodiscard]] std::string_view NameInMessages(std::string_view path);

// The command line's Notifier and the one writer of its messages, on `err` (standard error
// in kestrin-cli), one line each:
//   kestrin-cli: NAME: WHAT FAILED: REASON    an error about a file (Error, failure)
//   kestrin-cli: TEXT                         anything else (warning, information, Say)
// NAME is quoted as QuotedName says; REASON is the system's text for the errno, left out when
// there is none. Errors and warnings are remembered as failures; information and Say are not.
// While a progress line is shown on the same stream, each message is written above it.
class ConsoleNotifier final : public PasswordNotifier {
public:
    explicit ConsoleNotifier(std::ostream& err) : m_err(err) {}

    // "kestrin-cli: TEXT"; the dialog's caption is not shown.
    void warning(std::string_view caption, std::string_view text) override;
    void information(std::string_view caption, std::string_view text) override;
    // "kestrin-cli: FILE: what failed: reason", FILE the file the failure is about (the copy
    // that could not be written, not its source; the file in work when it is about none). WHAT
    // is worded by the failure's kind ("cannot open", "cannot write", ...), a refusal's with the
    // option that lifts it. A failed decoding in place then says that it left the file as it was.
    void failure(const Failure& failure) override;
    // "kestrin-cli: SOURCE: WHY: reason" (without SOURCE for the terminal): "cannot open the
    // password file", "cannot read the password", "no password could be read", "line longer
    // than 1024 bytes, not read further".
    void NoPasswordFrom(NoPassword why, std::string_view source, int error) override;

    // "kestrin-cli: NAME: WHAT: strerror(error)", without the reason when error is 0.
    void Error(std::string_view name, std::string_view what, int error = 0);
    // The same, WHAT worded as failure() words `kind` ("cannot open", "cannot read", ...).
    void Error(std::string_view name, FailureKind kind, int error = 0);
    // "kestrin-cli: TEXT", not remembered as a failure.
    void Say(std::string_view text);

    // The progress line of the run from now on (null: none); it must outlive its use here.
    void SetProgressLine(ProgressLine* progress) { m_progress = progress; }

    // Whether any error or warning was reported since construction.
    [[nodiscard]] bool AnyFailure() const { return m_anyFailure; }

private:
    void Write(const std::string& line);

    std::ostream& m_err;
    ProgressLine* m_progress = nullptr;
    bool m_anyFailure = false;
};

}  // namespace kestrin
