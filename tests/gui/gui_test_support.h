#pragma once

#include "dialogkit/file_chooser.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;

namespace kestrin::test {

// What a message box showed when the test closed it.
struct BoxRecord {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    int buttonCount;
    bool ownedByExpected;  // its parent window is the window the test expects
    QString details = {};  // the text behind the details button
    QMessageBox::StandardButton answer = QMessageBox::Ok;  // the button the test pressed
    QString informative = {};  // the line under the text: a reason, counts
    int width = 0;             // of the box as shown
    bool textFits = true;      // its text, wrapped, fits the box's width
};

// Watches for modal windows while any event loop runs and answers them, so no modal loop
// blocks a test. A message box is recorded and closed: a box with a single OK button with OK,
// any other (a question) with the next answer the test queued, or with Escape when none is
// left; before that, the next box handler the test queued sees it. Any other dialog goes to
// the next dialog handler the test queued (which must close it), or is rejected and counted.
// A dialog that is not modal (a progress window) is left alone.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(const QWidget* expectedOwner = nullptr);
    void OnDialog(std::function<void(QDialog*)> handler) {
        m_handlers.push_back(std::move(handler));
    }
    // Runs `handler` on the next message box while it is up, before it is answered.
    void OnBox(std::function<void(QMessageBox*)> handler) {
        m_boxHandlers.push_back(std::move(handler));
    }
    void Answer(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    [[nodiscard]] std::vector<BoxRecord> TakeBoxes();
    [[nodiscard]] int UnexpectedDialogs() const { return m_unexpected; }
    [[nodiscard]] std::size_t PendingHandlers() const { return m_handlers.size(); }
    [[nodiscard]] std::size_t PendingAnswers() const { return m_answers.size(); }
    void ClearHandlers() { m_handlers.clear(); }

private:
    void Poll();

    const QWidget* m_expectedOwner;
    QTimer m_timer;
    std::vector<BoxRecord> m_boxes;
    std::deque<std::function<void(QDialog*)>> m_handlers;
    std::deque<std::function<void(QMessageBox*)>> m_boxHandlers;
    std::deque<QMessageBox::StandardButton> m_answers;
    int m_unexpected = 0;
    bool m_polling = false;
};

// A file chooser that gives the answers a test scripted, in order; an empty answer, or none
// left, is a cancel. Open and save choosers have their own answers.
class ScriptedChooser : public FileChooser {
public:
    [[nodiscard]] std::optional<std::vector<std::string>> ChooseFiles() override;
    [[nodiscard]] std::optional<std::string> ChooseSaveFile(
        const std::string& suggestedName) override;
    std::deque<std::vector<std::string>> answers;
    int calls = 0;
    std::deque<std::string> saveAnswers;
    std::vector<std::string> suggestedNames;  // one per save chooser run
    [[nodiscard]] std::optional<std::string> ChooseOpenFile() override;
    std::deque<std::string> openAnswers;  // of the one-file open chooser
};

// Types `text` into `widget` one key at a time, any character (QTest::keyClicks takes only
// those with a key of their own).
void TypeText(QWidget* widget, const QString& text);

// "ABCDEFGH12345678..." to "ABCDEFGH 12345678 ...", the form of a checksum text.
[[nodiscard]] std::string Grouped(std::string_view hex);

}  // namespace kestrin::test
