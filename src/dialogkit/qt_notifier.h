#pragma once

#include "filecoding/notifier.h"

#include <QMessageBox>

#include <string_view>

class QWidget;

namespace kestrin {

// Shows each notice in a modal message box owned by `owner`: the caption, the text, a warning
// or information icon and one OK button. Returns when the user has closed the box. Texts are
// UTF-8 and shown in the user's language. How the failures of the file operations are worded
// is the program's own: it says so in failure(), and may Show() them here.
class QtNotifier : public Notifier {
public:
    explicit QtNotifier(QWidget* owner) : m_owner(owner) {}
    void warning(std::string_view caption, std::string_view text) override;
    void information(std::string_view caption, std::string_view text) override;

    // The box itself, for the few framework messages that are not notices of an operation.
    // `informative`, when not empty, is the box's second line. The box is wide enough for its
    // caption, and long paths in the text wrap: the labels carry zero-width spaces where a
    // line may break (after each "/", and inside runs of 40 characters without a blank).
    static void Show(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                     const QString& text, const QString& informative = {});

    // Asks a question in a modal box owned by `owner`, with a question icon, `buttons` and
    // `details` (when not empty) behind the box's details button. Enter gives
    // `defaultButton`; Escape and the close box give Cancel when it is offered, else No.
    // Returns the button the user chose.
    [[nodiscard]] static QMessageBox::StandardButton Ask(QWidget* owner, const QString& caption,
                                                         const QString& text,
                                                         const QString& details,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton);

protected:
    [[nodiscard]] QWidget* Owner() const { return m_owner; }

private:
    QWidget* m_owner;
};

// The reason for `error`, the system's (an errno, as strerror words it) or the program's own
// (see ErrorText), in the user's language; empty for 0.
[[nodiscard]] QString SystemReason(int error);

}  // namespace kestrin
