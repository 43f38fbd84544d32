#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "filecoding/notifier.h"

namespace kestrin::test {

// Keeps every report, in order, for a test to read: notices as they were given, failures with
// the files they concern.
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
        CodingOperation operation;
        std::string path;    // the file given
        std::string output;  // the file written
        std::string other;   // the batch's other path of the file
        std::string file;    // the file it is about
        int error;           // errno, 0 when the system gave none
    };

    void warning(std::string_view caption, std::string_view text) override {
        reports.push_back({Kind::Warning, std::string(caption), std::string(text)});
    }
    void information(std::string_view caption, std::string_view text) override {
        reports.push_back({Kind::Information, std::string(caption), std::string(text)});
    }
    void failure(const Failure& failure) override {
        failures.push_back({failure.kind, failure.operation, std::string(failure.path),
                            std::string(failure.output), std::string(failure.other),
                            std::string(failure.file), failure.error});
    }

    // Nothing reported at all.
    [[nodiscard]] bool Silent() const { return reports.empty() && failures.empty(); }
    void Clear() {
        reports.clear();
        failures.clear();
    }

    std::vector<Report> reports;
    std::vector<RecordedFailure> failures;
};

}  // namespace kestrin::test
