#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The file choosers of the dialogs: the open-file chooser that the browse command runs, and
// the save chooser of the checksums window. The dialogs use Qt's; tests script the answers.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Runs modally and lets the user pick one or more existing files. On confirmation returns
    // their full paths in the order the chooser reports them, at least one, and the folder of
    // the chosen files has become the current directory. Nothing when the user cancelled or
    // the chooser failed; then nothing has changed.
    [[nodiscard]] virtual std::optional<std::vector<std::string>> ChooseFiles() = 0;

    // Runs modally and lets the user name a file to write, offering `suggestedName` in the
    // current directory; a name that exists is replaced only after the user confirmed it.
    // The full path, or nothing when the user cancelled. The current directory stays as it is.
    [[nodiscard]] virtual std::optional<std::string> ChooseSaveFile(
        const std::string& suggestedName) = 0;

    // Runs modally and lets the user pick one existing file to read, such as a checksum list.
    // Its full path, or nothing when the user cancelled. The current directory stays as it is.
    [[nodiscard]] virtual std::optional<std::string> ChooseOpenFile() = 0;
};

}  // namespace kestrin
