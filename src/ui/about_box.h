#pragma once

#include "platform/qt/data_exchange.h"

#include <QDialog>

namespace kestrin {

// The About box: template IDD_ABOUT, no data, no behaviour besides OK, Escape and the close box.
class CAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* owner = nullptr);
    ~CAboutBox() override;
    int DoModal() { return exec(); }

protected:
    void DoDataExchange(DataExchange& dx);
};

}  // namespace kestrin
