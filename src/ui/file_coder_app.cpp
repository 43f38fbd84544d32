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
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

int RunDialogProgram(int& argc, char** argv) {
    {
        // Enough of an application to read the arguments, and no window system yet.
        QCoreApplication core(argc, argv);
        SetApplicationInfo();
        InstallTranslations(core);
        const CommandLine line = ParseCommandLine(QCoreApplication::arguments(), false);
        if (line.action == CommandLine::Action::Help ||
            line.action == CommandLine::Action::Version) {
            std::fputs(line.text.c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    CFileCoderApp app(argc, argv);
    // The toolkit has taken its own options (-platform, -style, ...) out of the arguments.
    const CommandLine line = ParseCommandLine(QCoreApplication::arguments(), true);
    if (line.action == CommandLine::Action::Error) {
        std::fputs(line.text.c_str(), stderr);
        return 2;
    }
    app.InitInstance(line.files);
    return 0;
}

}  // namespace kestrin
