#pragma once

#include "platform/qt/file_chooser.h"

class QWidget;

namespace kestrin {

// Qt's open-file dialog, modal over `owner`, for several existing files of any name (the
// filter "*" also shows names without a dot). No limit on how many files are chosen.
class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* owner) : m_owner(owner) {}
    [[nodiscard]] std::optional<std::vector<std::string>> ChooseFiles() override;

private:
    QWidget* m_owner;
};

}  // namespace kestrin
