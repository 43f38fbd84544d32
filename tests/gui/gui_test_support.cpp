/*
 * Helpers for the GUI tests. ModalAnswerer polls every 5 ms for the active modal widget: it
 * answers message boxes from queued handlers and button answers, recording each box, and passes
 * other dialogs to queued handlers in turn. ScriptedChooser plays back queued answers in place of
 * a real file chooser, with an empty queue or empty answer meaning cancel. TypeText sends real key
 * events, and Grouped formats a hex string into blocks.
 */
#include "gui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

namespace kestrin::test {

// A null expected owner accepts a box with any owner.
ModalAnswerer::ModalAnswerer(const QWidget* expectedOwner) : m_expectedOwner(expectedOwner) {
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::Poll);
    m_timer.start(5);
}

// Hands back the boxes recorded so far and empties the list, so the next call sees only newer
// boxes.
std::vector<BoxRecord> ModalAnswerer::TakeBoxes() {
    return std::exchange(m_boxes, {});
}

void ModalAnswerer::Poll() {
    // A handler that waits runs event loops of its own, in which this timer fires again.
    if (m_polling)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // A modal widget that is not yet visible is left for a later tick.
    if (modal == nullptr || !modal->isVisible())
        return;
    // Set before any handler runs, because a handler may run nested event loops in which Poll
    // fires again.
    m_polling = true;
    // The box handler runs before the record is taken, so the record shows the box as the handler
    // left it.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (!m_boxHandlers.empty()) {
            auto handler = std::move(m_boxHandlers.front());
            m_boxHandlers.pop_front();
            handler(box);
        }
        // The owner is the top-level window of the box's parent, so a box parented to a child
        // widget still matches that window.
        const QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        // The boxes show zero-width spaces where long paths may break; the texts are without.
        BoxRecord record{box->windowTitle(),
                         QString(box->text()).remove(QChar(0x200B)),
                         box->icon(),
                         static_cast<int>(box->buttons().size()),
                         m_expectedOwner == nullptr || owner == m_expectedOwner,
                         box->detailedText()};
        record.informative = QString(box->informativeText()).remove(QChar(0x200B));
        record.width = box->width();
        // textFits is true when the label's word-wrapped text is no wider than the label's content
        // area.
        if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            const QRect room = label->contentsRect();
            record.textFits =
                label->fontMetrics().boundingRect(room, Qt::TextWordWrap, label->text()).width() <=
                room.width();
        }
        // A box whose only button is OK is clicked without using a queued answer, and its record
        // keeps the default answer.
        if (box->standardButtons() == QMessageBox::Ok) {
            box->button(QMessageBox::Ok)->click();
        } else if (!m_answers.empty() && box->button(m_answers.front()) != nullptr) {
            record.answer = m_answers.front();
            m_answers.pop_front();
            box->button(record.answer)->click();
        } else {
            record.answer = QMessageBox::Escape;
            box->reject();
        }
        m_boxes.push_back(record);
        m_polling = false;
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog != nullptr) {
        // A dialog with no handler is counted and rejected so the test does not hang.
        if (m_handlers.empty()) {
            ++m_unexpected;
            dialog->reject();
        } else {
            auto handler = std::move(m_handlers.front());
            m_handlers.pop_front();
            handler(dialog);
        }
    }
    m_polling = false;
}

// Counts every call; an empty queue or an empty answer both return nullopt, as a cancel would.
std::optional<std::vector<std::string>> ScriptedChooser::ChooseFiles() {
    ++calls;
    if (answers.empty())
        return std::nullopt;
    std::vector<std::string> answer = std::move(answers.front());
    answers.pop_front();
    if (answer.empty())
        return std::nullopt;
    return std::optional<std::vector<std::string>>(std::move(answer));
}

// The suggested name is recorded even when no answer is queued.
std::optional<std::string> ScriptedChooser::ChooseSaveFile(const std::string& suggestedName) {
    suggestedNames.push_back(suggestedName);
    if (saveAnswers.empty())
        return std::nullopt;
    std::string answer = std::move(saveAnswers.front());
    saveAnswers.pop_front();
    if (answer.empty())
        return std::nullopt;
    return answer;
}

std::optional<std::string> ScriptedChooser::ChooseOpenFile() {
    if (openAnswers.empty())
        return std::nullopt;
    std::string answer = std::move(openAnswers.front());
    openAnswers.pop_front();
    if (answer.empty())
        return std::nullopt;
    return answer;
}

// Each character is sent as a key click carrying that text, so the widget receives it as typed
// input rather than through setText.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Splits the string into 8-character blocks separated by spaces; "0123456789ab" becomes "01234567
// 89ab".
std::string Grouped(std::string_view hex) {
    std::string text;
    for (std::size_t i = 0; i < hex.size(); i += 8) {
        if (!text.empty())
            text += ' ';
        text += hex.substr(i, 8);
    }
    return text;
}

}  // namespace kestrin::test
