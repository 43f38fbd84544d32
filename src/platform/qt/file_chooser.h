#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The open-file chooser that the browse command runs. The dialog uses the Qt one; tests script
// the answers.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Runs modally and lets the user pick one or more existing files. On confirmation returns
    // their full paths in the order the chooser reports them, at least one, and the folder of
    // the chosen files has become the current directory. Nothing when the user cancelled or
    // the chooser failed; then nothing has changed.
    [[nodiscard]] virtual std::optional<std::vector<std::string>> ChooseFiles() = 0;
};

}  // namespace kestrin
