#pragma once

#include "dialogkit/file_chooser.h"

class QWidget;

namespace kestrin {

// Qt's file dialogs, modal over `owner`: the open-file dialog for several existing files of any
// name (the filter "*" also shows names without a dot), with no limit on how many files are
// chosen; the save dialog, which asks before it names an existing file. Neither keeps a history
// of folders between runs: the first chooser points Qt's user settings where nothing is written.
class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* owner);
    [[nodiscard]] std::optional<std::vector<std::string>> ChooseFiles() override;
    [[nodiscard]] std::optional<std::string> ChooseSaveFile(
        const std::string& suggestedName) override;
    [[nodiscard]] std::optional<std::string> ChooseOpenFile() override;

private:
    QWidget* m_owner;
};

}  // namespace kestrin
