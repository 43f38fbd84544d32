#include "dialogkit/data_exchange.h"

#include "dialogkit/qt_code_page.h"
#include "dialogkit/qt_notifier.h"
#include "dialogkit/translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>

#include <string_view>

namespace kestrin {

namespace {

// The message of a field that holds more than its limit of characters.
constexpr std::string_view kTooLongText = "Please enter no more than %1 characters.";

// Beyond this many bytes the framework does not compare and writes the field anyway.
constexpr std::size_t kCompareLimit = 256;

QLineEdit* LineEdit(const DataExchange& dx, int id) {
    return qobject_cast<QLineEdit*>(FindControl(dx.m_dialog, id));
}

}  // namespace

void DDX_Text(DataExchange& dx, int id, std::string& value, TextCoding coding) {
    if (dx.m_failed)
        return;
    dx.m_idLastControl = id;
    QLineEdit* edit = LineEdit(dx, id);
    if (edit == nullptr)
        return;
    if (dx.m_bSaveAndValidate) {
        if (coding == TextCoding::Cp1251)
            ToCp1251(edit->text(), value);
        else
            value = QFile::encodeName(edit->text()).toStdString();
        return;
    }
    const QString text = coding == TextCoding::Cp1251
                             ? FromCp1251(value)
                             : QFile::decodeName(QByteArray::fromStdString(value));
    if (edit->text() != text) {
        edit->setText(text);
    } else if (value.size() >= kCompareLimit) {
        // The system's edit reports every write of such a text as a change, even an equal
        // one; Qt reports none, so the notification is raised here.
        emit edit->textChanged(text);
    }
}

void DDV_MaxChars(DataExchange& dx, const std::string& value, int count) {
    if (dx.m_failed)
        return;
    QLineEdit* edit = LineEdit(dx, dx.m_idLastControl);
    if (dx.m_bSaveAndValidate && value.size() > static_cast<std::size_t>(count)) {
        QtNotifier::Show(&dx.m_dialog, QMessageBox::Warning, QCoreApplication::applicationName(),
                         Translated(kTooLongText, count).arg(count));
        if (edit != nullptr) {
            edit->setFocus();
            edit->selectAll();
        }
        dx.m_failed = true;
        return;
    }
    if (edit != nullptr)
        edit->setMaxLength(count);
}

}  // namespace kestrin
