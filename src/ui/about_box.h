#pragma once

#include "dialogkit/dialog.h"

namespace kestrin {

// The About box: template IDD_ABOUT, no data, no behaviour besides OK, Escape and the close box.
class CAboutBox : public CDialog {
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* owner = nullptr);
    ~CAboutBox() override;

protected:
    void DoDataExchange(DataExchange& dx) override;
};

}  // namespace kestrin
