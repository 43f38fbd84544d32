#include "dialogkit/dialog.h"

#include "dialogkit/dialog_template.h"
#include "dialogkit/resource_table.h"

#include <QPushButton>

namespace kestrin {

CDialog::CDialog(const QString& templatePath, QWidget* owner) : QDialog(owner) {
    const DialogTemplate dialogTemplate = LoadDialogTemplate(templatePath);
    setObjectName(dialogTemplate.name);
    BuildDialog(*this, dialogTemplate, LoadResourceIcon);
    // Called through a lambda so that a derived dialog's OnOK is the one that runs.
    if (auto* ok = qobject_cast<QPushButton*>(FindControl(*this, IDOK)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    return exec();
}

bool CDialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.m_failed;
}

void CDialog::OnOK() {
    if (UpdateData(true))
        QDialog::accept();
}

void CDialog::OnCancel() {
    QDialog::reject();
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::showEvent(QShowEvent* event) {
    if (!m_initialised) {
        m_initialised = true;
        if (OnInitDialog())
            FocusFirstTabStop();
    }
    QDialog::showEvent(event);
}

void CDialog::resizeEvent(QResizeEvent* event) {
    ReflowControls(*this);
    QDialog::resizeEvent(event);
}

void CDialog::reject() {
    OnCancel();
}

void CDialog::FocusFirstTabStop() {
    // BuildDialog creates the controls in tab order, so the first child that qualifies is the
    // first tab stop. Windows among the children (menus, boxes) are not controls.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !(child->focusPolicy() & Qt::TabFocus) || !child->isEnabled() ||
            !child->isVisibleTo(this))
            continue;
        child->setFocus();
        return;
    }
}

}  // namespace kestrin
