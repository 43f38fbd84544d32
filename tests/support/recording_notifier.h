#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/notifier.h"

namespace kestrin::test {

// Keeps every report, in order, for a test to read.
class RecordingNotifier : public Notifier {
public:
    enum class Kind { Warning, Information };
    struct Report {
        Kind kind;
        std::string caption;
        std::string text;
        bool operator==(const Report&) const = default;
    };

    void warning(std::string_view caption, std::string_view text) override {
        reports.push_back({Kind::Warning, std::string(caption), std::string(text)});
    }
    void information(std::string_view caption, std::string_view text) override {
        reports.push_back({Kind::Information, std::string(caption), std::string(text)});
    }

    std::vector<Report> reports;
};

}  // namespace kestrin::test
