#pragma once

#include "filecoding/commands.h"
#include "platform/qt/dialog.h"
#include "platform/qt/file_chooser.h"
#include "platform/qt/qt_notifier.h"

#include <QIcon>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QMenu;
class QPushButton;

namespace kestrin {

// The main dialog (template IDD_MAIN): the File list, the password typed twice, and the
// Encode, Decode, Checksum and browse commands. Once shown it opens the file chooser by itself.
class CFileCoderDlg : public CDialog {
    Q_OBJECT
public:
    // `chooser` picks the files for the browse command; by default Qt's open-file dialog.
    explicit CFileCoderDlg(std::unique_ptr<FileChooser> chooser = nullptr,
                           QWidget* parent = nullptr);
    ~CFileCoderDlg() override;

    // The window-menu commands; the dialog offers them in the context menu of its background.
    void OnSysCommand(unsigned id, std::intptr_t param);

    void OnEncode();
    void OnBrowse();
    void OnDecode();
    void OnChangeFileNames();
    void OnChecksum();

    // The notices of the commands and of the single-file operations they run.
    [[nodiscard]] Notifier& GetNotifier() { return m_notifier; }

    QPushButton* m_encodeButton = nullptr;
    QPushButton* m_decodeButton = nullptr;
    std::string m_password;       // code page 1251 bytes
    std::string m_fileNames;      // a File list, UTF-8 like the system's file names
    std::string m_passwordAgain;  // code page 1251 bytes
    QIcon m_hIcon;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RunBatch(Command command);
    void RefusePassword(std::string_view caption, std::string_view text);
    void SetCommandsAvailable(bool available);
    void FocusPassword();

    std::unique_ptr<FileChooser> m_chooser;
    QtNotifier m_notifier;
    QMenu* m_systemMenu = nullptr;
};

}  // namespace kestrin
