#pragma once

#include "dialogkit/data_exchange.h"

#include <QDialog>
#include <QString>

namespace kestrin {

// The toolkit's identifiers of the OK and Cancel commands, as templates carry them.
// clang-format off
inline constexpr int IDOK     = 1;
inline constexpr int IDCANCEL = 2;
// clang-format on

// A modal dialog made from a template, with the framework's life cycle:
// - construction builds the window and its controls from the template (see BuildDialog), names
//   the window after the template, takes icons from the resource table and routes the template's
//   IDOK button to OnOK. Throws std::runtime_error when the template cannot be loaded;
// - at the first show, before the window appears, OnInitDialog runs once;
// - OK ends the dialog through OnOK, while Escape, the close box and reject() end it through
//   OnCancel;
// - a template with a resizable frame keeps its controls placed by their anchors.
// `owner` is the window that takes no input while the dialog runs; nullptr for none.
class CDialog : public QDialog {
    Q_OBJECT
public:
    // `templatePath`: a template file or Qt resource path, such as ":/dialogs/idd_main.json".
    explicit CDialog(const QString& templatePath, QWidget* owner = nullptr);
    ~CDialog() override;

    // Shows the dialog and runs it modally until it ends; QDialog::Accepted after OnOK,
    // QDialog::Rejected after OnCancel.
    int DoModal();

    // Runs DoDataExchange in one direction: save = true copies the controls into the members
    // (with validation), false the members into the controls. False when a validation failed;
    // the exchanges after the failed one did not run.
    bool UpdateData(bool saveAndValidate = true);

    // OK: a save-direction UpdateData; the dialog ends with Accepted only if it succeeded, and
    // otherwise stays open.
    virtual void OnOK();
    // Cancel: ends the dialog with Rejected, without a data exchange.
    virtual void OnCancel();

protected:
    // The dialog's bindings of members to controls, in exchange order.
    virtual void DoDataExchange(DataExchange& dx) = 0;

    // Runs once, at the first show, before the window appears. This base runs the first
    // show-direction UpdateData and returns true. An override calls it first. True: the focus
    // goes to the first enabled, visible control in tab order that takes focus by Tab; false:
    // the override has placed the focus itself.
    virtual bool OnInitDialog();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void FocusFirstTabStop();

    bool m_initialised = false;
};

}  // namespace kestrin
