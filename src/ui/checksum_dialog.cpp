#include "ui/checksum_dialog.h"

#include "checksum/file_digest.h"
#include "filecoding/file_list.h"
#include "ui/resource.h"

#include <QFile>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace kestrin {

namespace {

// Column widths in pixels, not dialog units.
constexpr int kFileNameWidth = 200;
constexpr int kChecksumWidth = 450;

}  // namespace

CChecksumDlg::CChecksumDlg(QWidget* owner) : CDialog(":/dialogs/idd_checksums.json", owner) {}

CChecksumDlg::~CChecksumDlg() = default;

void CChecksumDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_CHECKSUM_LIST, m_list);
}

bool CChecksumDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_list == nullptr)
        return true;
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"File Name", "Checksum"});
    m_list->setColumnWidth(0, kFileNameWidth);
    m_list->setColumnWidth(1, kChecksumWidth);
    FillList();
    return true;
}

void CChecksumDlg::FillList() {
    if (m_list == nullptr)
        return;
    m_list->clear();
    const std::vector<std::string> paths = SplitFileList(m_fileNames);
    const std::vector<FileChecksum> checksums = HashFiles(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (checksums[i].result != 0)
            continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(paths[i]));
        m_list->addTopLevelItem(new QTreeWidgetItem(
            QStringList{name, QString::fromStdString(ChecksumText(checksums[i].digest))}));
    }
}

}  // namespace kestrin
