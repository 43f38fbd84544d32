#pragma once

#include "dialogkit/dialog_template.h"

#include <QWidget>

#include <string>

namespace kestrin {

// One run of a dialog's data exchange: save copies the controls into the members (with
// validation), show copies the members into the controls. The first failed validation stops
// the run; the remaining exchanges of it are skipped.
struct DataExchange {
    DataExchange(QWidget& dialog, bool saveAndValidate)
        : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

    QWidget& m_dialog;
    const bool m_bSaveAndValidate;
    bool m_failed = false;
    int m_idLastControl = 0;  // the control of the last text exchange, for the validations
};

// How a member holds a field's text.
enum class TextCoding {
    Utf8,    // file names: UTF-8 bytes, as the system names files
    Cp1251,  // passwords: one 1251 byte per character
};

// Attaches `control` to the dialog's control `id` at the first exchange; later exchanges leave
// the attachment as it is.
template <class Control>
void DDX_Control(DataExchange& dx, int id, Control*& control) {
    if (!dx.m_failed && control == nullptr)
        control = qobject_cast<Control*>(FindControl(dx.m_dialog, id));
}

// Exchanges the text of the line edit `id` with `value`. Save: `value` takes the whole text.
// Show: the field is written only when its text differs from `value`, so its change
// notification comes only from a real change, except that a `value` of 256 bytes or more is
// always written and always notifies.
void DDX_Text(DataExchange& dx, int id, std::string& value, TextCoding coding);

// Limits the field of the last text exchange to `count` characters of input. Save: a `value`
// longer than `count` bytes fails the exchange with the framework's message, and the field
// gets the focus with its text selected.
void DDV_MaxChars(DataExchange& dx, const std::string& value, int count);

}  // namespace kestrin
