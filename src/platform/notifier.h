#pragma once

#include <string_view>

namespace kestrin {

// How single-file operations report their failures: one call per failure, with the caption
// and the full text. The dialog shows a modal box, the command line prints, tests record.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void warning(std::string_view caption, std::string_view text) = 0;
    virtual void information(std::string_view caption, std::string_view text) = 0;
};

}  // namespace kestrin
