#include "ui/file_coder_app.h"

#include "platform/qt/resource_table.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

namespace kestrin {

CFileCoderApp::CFileCoderApp(int& argc, char** argv) : QApplication(argc, argv) {
    setWindowIcon(LoadResourceIcon(IDR_MAINICON));
}

CFileCoderApp::~CFileCoderApp() = default;

bool CFileCoderApp::InitInstance() {
    CFileCoderDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace kestrin
