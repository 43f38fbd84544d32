#include "ui/about_box.h"

#include "platform/qt/dialog_template.h"
#include "platform/qt/resource_table.h"
#include "ui/resource.h"

#include <QPushButton>

namespace kestrin {

CAboutBox::CAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName("IDD_ABOUT");
    BuildDialog(*this, LoadDialogTemplate(":/dialogs/idd_about.json"), LoadResourceIcon);
    if (auto* ok = qobject_cast<QPushButton*>(FindControl(*this, IDOK)))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    DataExchange dx(*this, false);
    DoDataExchange(dx);
}

CAboutBox::~CAboutBox() = default;

void CAboutBox::DoDataExchange(DataExchange& /*dx*/) {}

}  // namespace kestrin
