#pragma once

#include <QApplication>

#include <string>
#include <vector>

namespace kestrin {

class CFileCoderDlg;

// The application: runs the main dialog modally, and the program ends when it closes.
class CFileCoderApp : public QApplication {
    Q_OBJECT
public:
    // Sets the application's name, version, organisation, desktop file name and icon.
    CFileCoderApp(int& argc, char** argv);
    ~CFileCoderApp() override;

    // Runs the main dialog to its end, with `files` in its list when there are any (instead of
    // the chooser it opens by itself). Always false: there is no message loop after it.
    bool InitInstance(const std::vector<std::string>& files = {});

    CFileCoderDlg* m_pMainWnd = nullptr;
};

// The dialog program, from main(): answers --help and --version on standard output before
// the window system is opened (so they need no display), refuses an unknown option on
// standard error with status 2, and otherwise runs the dialog with the files given; 0 then.
[[nodiscard]] int RunDialogProgram(int& argc, char** argv);

}  // namespace kestrin
