/*
 * The About box, a CDialog built from its JSON template, exchanging no data.
 */
#include "ui/about_box.h"

namespace kestrin {

CAboutBox::CAboutBox(QWidget* owner) : CDialog(":/dialogs/idd_about.json", owner) {}

CAboutBox::~CAboutBox() = default;

void CAboutBox::DoDataExchange(DataExchange& /*dx*/) {}

}  // namespace kestrin
