#pragma once

#include "platform/qt/dialog.h"

#include <string>

class QTreeWidget;

namespace kestrin {

// The "Checksums" window (template IDD_CHECKSUMS): one row per readable path of a File list,
// the path and its checksum text, in list order. Filled once, before it is first shown.
class CChecksumDlg : public CDialog {
    Q_OBJECT
public:
    explicit CChecksumDlg(QWidget* owner = nullptr);
    ~CChecksumDlg() override;

    // Empties the list and fills it from m_fileNames; paths that cannot be hashed get no row.
    void FillList();

    std::string m_fileNames;  // set by the caller before the window opens
    QTreeWidget* m_list = nullptr;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
};

}  // namespace kestrin
