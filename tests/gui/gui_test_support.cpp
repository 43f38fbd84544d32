#include "gui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

namespace kestrin::test {

ModalAnswerer::ModalAnswerer(const QWidget* expectedOwner) : m_expectedOwner(expectedOwner) {
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::Poll);
    m_timer.start(5);
}

std::vector<BoxRecord> ModalAnswerer::TakeBoxes() {
    return std::exchange(m_boxes, {});
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        m_boxes.push_back({box->windowTitle(), box->text(), box->icon(),
                           static_cast<int>(box->buttons().size()),
                           m_expectedOwner == nullptr || owner == m_expectedOwner});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog == nullptr)
        return;
    if (m_handlers.empty()) {
        ++m_unexpected;
        dialog->reject();
        return;
    }
    auto handler = std::move(m_handlers.front());
    m_handlers.pop_front();
    handler(dialog);
}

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

void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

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
