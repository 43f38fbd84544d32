/*
 * Shows a modal message box with a single OK button, for warnings and for information, after
 * converting the UTF-8 caption and text to QString; Show returns only when the box is closed.
 */
#include "platform/qt/qt_notifier.h"

namespace kestrin {

namespace {

QString FromUtf8(std::string_view text) {
    // The length is passed explicitly, so a view without a terminating null is read correctly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void QtNotifier::Show(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                      const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setObjectName("messageBox");
    box.setTextFormat(Qt::PlainText);
    // Blocks every window of the application, not only `owner`.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void QtNotifier::warning(std::string_view caption, std::string_view text) {
    Show(m_owner, QMessageBox::Warning, FromUtf8(caption), FromUtf8(text));
}

void QtNotifier::information(std::string_view caption, std::string_view text) {
    Show(m_owner, QMessageBox::Information, FromUtf8(caption), FromUtf8(text));
}

}  // namespace kestrin
