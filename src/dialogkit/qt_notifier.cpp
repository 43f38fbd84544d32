#include "dialogkit/qt_notifier.h"

#include "dialogkit/translation.h"
#include "platform/files.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace kestrin {

namespace {

// Window managers cut a caption that is wider than its window; the frame's buttons and icon
// take about this much beside it.
constexpr int kCaptionFrameAllowance = 160;

// A run of this many characters without a blank may be broken anywhere.
constexpr int kLongestUnbroken = 40;

// `text` with a zero-width space where a line may break: after each "/" of a path, and inside
// any run of characters too long for a line, so that a long path or name wraps instead of
// running off the box's edge.
QString Breakable(const QString& text) {
    constexpr QChar kBreak(0x200B);
    QString shown;
    int run = 0;
    for (const QChar c : text) {
        shown += c;
        run = c.isSpace() ? 0 : run + 1;
        if (c == '/' || run >= kLongestUnbroken) {
            shown += kBreak;
            run = 0;
        }
    }
    return shown;
}

// Gives `box` the width its caption needs, as far as the screen allows, and lets a path in
// its texts break instead of running off the box's edge.
void Fit(QMessageBox& box, const QString& caption) {
    int width = box.fontMetrics().horizontalAdvance(caption) + kCaptionFrameAllowance;
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        if (auto* label = box.findChild<QLabel*>(name)) {
            label->setText(Breakable(label->text()));
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
    }
}

}  // namespace

QString SystemReason(int error) {
    return error == 0 ? QString() : Translated(QString::fromLocal8Bit(ErrorText(error).c_str()));
}

void QtNotifier::Show(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                      const QString& text, const QString& informative) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setObjectName("messageBox");
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    Fit(box, caption);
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
    Fit(box, caption);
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

}  // namespace kestrin
