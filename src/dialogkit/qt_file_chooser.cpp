#include "dialogkit/qt_file_chooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>

namespace kestrin {

namespace {

// Qt's file dialog saves the folders it visited in the user's settings (QtProject.conf under
// ~/.config). The program keeps nothing between runs, so user settings are sent where no file
// can be made: under /dev/null, which is no folder.
void KeepNoSettings() {
    static const bool kept = [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, "/dev/null/kestrin");
        return true;
    }();
    (void)kept;
}

// The list's columns other than the name take the width of what they show: Qt's own widths
// fit English ("13 bytes", "txt File") and cut the longer words of other languages.
void FitColumns(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>("treeView");
    if (view == nullptr || view->model() == nullptr)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < view->model()->columnCount(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

}  // namespace

QtFileChooser::QtFileChooser(QWidget* owner) : m_owner(owner) {
    KeepNoSettings();
}

std::optional<std::vector<std::string>> QtFileChooser::ChooseFiles() {
    // The filter in Qt's own words, so that its translation names it.
    QFileDialog dialog(m_owner, QString(), QString(),
                       QCoreApplication::translate("QFileDialog", "All Files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    FitColumns(dialog);
    const QStringList chosen =
        dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    if (chosen.isEmpty())
        return std::nullopt;
    // Coded copies are written to the current directory, so after a choice it must be the
    // folder the files were picked from.
    if (!QDir::setCurrent(QFileInfo(chosen.front()).absolutePath()))
        return std::nullopt;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(chosen.size()));
    for (const QString& path : chosen)
        paths.push_back(QFile::encodeName(path).toStdString());
    return paths;
}

std::optional<std::string> QtFileChooser::ChooseSaveFile(const std::string& suggestedName) {
    const QString suggested = QDir::current().absoluteFilePath(
        QFile::decodeName(QByteArray::fromStdString(suggestedName)));
    const QString chosen = QFileDialog::getSaveFileName(m_owner, QString(), suggested);
    if (chosen.isEmpty())
        return std::nullopt;
    return QFile::encodeName(chosen).toStdString();
}

std::optional<std::string> QtFileChooser::ChooseOpenFile() {
    const QString chosen =
        QFileDialog::getOpenFileName(m_owner, QString(), QDir::currentPath(), "All Files (*)");
    if (chosen.isEmpty())
        return std::nullopt;
    return QFile::encodeName(chosen).toStdString();
}

}  // namespace kestrin
