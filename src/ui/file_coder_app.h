#pragma once

#include <QApplication>

namespace kestrin {

class CFileCoderDlg;

// The application: runs the main dialog modally, and the program ends when it closes.
class CFileCoderApp : public QApplication {
    Q_OBJECT
public:
    CFileCoderApp(int& argc, char** argv);
    ~CFileCoderApp() override;

    // Runs the main dialog to its end. Always false: there is no message loop after it.
    bool InitInstance();

    CFileCoderDlg* m_pMainWnd = nullptr;
};

}  // namespace kestrin
