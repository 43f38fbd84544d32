/*
 * Starts the dialog program in two stages: a bare QCoreApplication reads the command line and
 * prints help, version or a usage error, and only a run then builds CFileCoderApp, which sets
 * program info, translations and icon before its modal main dialog opens.
 */
#include "ui/file_coder_app.h"

#include "dialogkit/resource_table.h"
#include "dialogkit/translation.h"
#include "ui/command_line.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

#include <QCoreApplication>

#include <cstdio>

namespace kestrin {

CFileCoderApp::CFileCoderApp(int& argc, char** argv) : QApplication(argc, argv) {
    SetApplicationInfo();
    InstallTranslations(*this);
    setWindowIcon(LoadResourceIcon(IDR_MAINICON));
}

CFileCoderApp::~CFileCoderApp() = default;

bool CFileCoderApp::InitInstance(const std::vector<std::string>& files) {
    CFileCoderDlg dialog;
    dialog.SetStartFiles(files);
    // m_pMainWnd points at the stack dialog only while DoModal runs, and is cleared before the
    // dialog is destroyed.
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

int RunDialogProgram(int& argc, char** argv) {
    CommandLine line;
    {
        // Enough of an application to read the arguments, and no window system yet: help,
        // version and usage errors need no display.
        QCoreApplication core(argc, argv);
        SetApplicationInfo();
        InstallTranslations(core);
        line = ParseCommandLine(QCoreApplication::arguments());
        if (line.action == CommandLine::Action::Error) {
            std::fputs(line.text.c_str(), stderr);
            return 2;
        }
        if (line.action != CommandLine::Action::Run) {
            std::fputs(line.text.c_str(), stdout);
            // Status 1 when the printed text cannot be flushed to standard output.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    CFileCoderApp app(argc, argv);
    app.InitInstance(line.files);
    return 0;
}

}  // namespace kestrin
