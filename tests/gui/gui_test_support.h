#pragma once

#include "platform/qt/file_chooser.h"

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
};

// Watches for modal windows while any event loop runs and answers them, so no modal loop
// blocks a test: a message box is recorded and closed with its button; any other dialog goes
// to the next handler the test queued (which must close it), or is rejected and counted.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(const QWidget* expectedOwner = nullptr);
    void OnDialog(std::function<void(QDialog*)> handler) {
        m_handlers.push_back(std::move(handler));
    }
    [[nodiscard]] std::vector<BoxRecord> TakeBoxes();
    [[nodiscard]] int UnexpectedDialogs() const { return m_unexpected; }
    [[nodiscard]] std::size_t PendingHandlers() const { return m_handlers.size(); }
    void ClearHandlers() { m_handlers.clear(); }

private:
    void Poll();

    const QWidget* m_expectedOwner;
    QTimer m_timer;
    std::vector<BoxRecord> m_boxes;
    std::deque<std::function<void(QDialog*)>> m_handlers;
    int m_unexpected = 0;
};

// A file chooser that gives the answers a test scripted, in order; an empty answer, or none
// left, is a cancel.
class ScriptedChooser : public FileChooser {
public:
    [[nodiscard]] std::optional<std::vector<std::string>> ChooseFiles() override;
    std::deque<std::vector<std::string>> answers;
    int calls = 0;
};

// Types `text` into `widget` one key at a time, any character (QTest::keyClicks takes only
// those with a key of their own).
void TypeText(QWidget* widget, const QString& text);

// "ABCDEFGH12345678..." to "ABCDEFGH 12345678 ...", the form of a checksum text.
[[nodiscard]] std::string Grouped(std::string_view hex);

}  // namespace kestrin::test
