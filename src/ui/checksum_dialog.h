#pragma once

#include "platform/qt/data_exchange.h"

#include <QDialog>

#include <string>

class QTreeWidget;

namespace kestrin {

// The "Checksums" window (template IDD_CHECKSUMS): one row per readable path of a File list,
// the path and its checksum text, in list order. Filled once, before it is first shown.
class CChecksumDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChecksumDlg(QWidget* owner = nullptr);
    ~CChecksumDlg() override;
    int DoModal() { return exec(); }

    // Empties the list and fills it from m_fileNames; paths that cannot be hashed get no row.
    void FillList();

    std::string m_fileNames;  // set by the caller before the window opens
    QTreeWidget* m_list = nullptr;

protected:
    void DoDataExchange(DataExchange& dx);
    bool OnInitDialog();
    void showEvent(QShowEvent* event) override;

private:
    bool m_initialised = false;
};

}  // namespace kestrin
