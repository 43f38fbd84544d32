#include "dialogkit/qt_notifier.h"

#include "dialogkit/translation.h"

namespace kestrin {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void QtNotifier::Show(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                      const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setObjectName("messageBox");
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QMessageBox::StandardButton QtNotifier::Ask(QWidget* owner, const QString& caption,
                                            const QString& text, const QString& details,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    QMessageBox box(QMessageBox::Question, caption, text, buttons, owner);
    box.setObjectName("questionBox");
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(buttons & QMessageBox::Cancel ? QMessageBox::Cancel : QMessageBox::No);
    box.exec();
    const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
    return chosen == QMessageBox::NoButton ? box.standardButton(box.escapeButton()) : chosen;
}

void QtNotifier::warning(std::string_view caption, std::string_view text) {
    Show(m_owner, QMessageBox::Warning, Translated(caption), Translated(text));
}

void QtNotifier::information(std::string_view caption, std::string_view text) {
    Show(m_owner, QMessageBox::Information, Translated(caption), Translated(text));
}

void QtNotifier::failure(const Failure& failure) {
    QString text = TranslatedAround(failure.message) + FromUtf8(failure.path);
    if (!failure.note.empty())
        text += '\n' + Translated(failure.note);
    Show(m_owner, QMessageBox::Warning, Translated(failure.caption), text);
}

}  // namespace kestrin
