#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/notifier.h"

namespace kestrin::test {

// Keeps every report, in order, for a test to read; a failure is also kept as the warning
// the dialog would show.
class RecordingNotifier : public Notifier {
public:
    enum class Kind { Warning, Information };
    struct Report {
        Kind kind;
        std::string caption;
        std::string text;
        bool operator==(const Report&) const = default;
    };
    struct RecordedFailure {
        FailureKind kind;
        int error;         // errno, 0 when the system gave none
        std::string file;  // the file it is about
    };

    void warning(std::string_view caption, std::string_view text) override {
        reports.push_back({Kind::Warning, std::string(caption), std::string(text)});
    }
    void information(std::string_view caption, std::string_view text) override {
        reports.push_back({Kind::Information, std::string(caption), std::string(text)});
    }
    void failure(const Failure& failure) override {
        failures.push_back({failure.kind, failure.error, std::string(failure.FailedFile())});
        Notifier::failure(failure);
    }

    std::vector<Report> reports;
    std::vector<RecordedFailure> failures;
};

}  // namespace kestrin::test
