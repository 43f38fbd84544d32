#pragma once

#include "dialogkit/dialog.h"
#include "dialogkit/file_chooser.h"
#include "filecoding/commands.h"
#include "ui/batch_plan.h"
#include "ui/coding_run.h"
#include "ui/dialog_notifier.h"

#include <QIcon>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLineEdit;
class QMenu;
class QPushButton;

namespace kestrin {

// The main dialog (template IDD_MAIN): the File list, the password typed twice, and the
// Encode, Decode, Checksum and browse commands. Once shown it opens the file chooser by itself.
// Encode and Decode ask before they replace existing files or decode files in place, and code
// on a worker thread: the handler returns when the batch has ended, while the dialog keeps
// painting, takes no input and shows a progress window with Cancel. m_password is lower-cased
// by the worker, which alone touches it during the batch.
class CFileCoderDlg : public CDialog {
    Q_OBJECT
public:
    // `chooser` picks the files for the browse command; by default Qt's open-file dialog.
    explicit CFileCoderDlg(std::unique_ptr<FileChooser> chooser = nullptr,
                           QWidget* parent = nullptr);
    ~CFileCoderDlg() override;

    // The window-menu commands; the dialog offers them in the context menu of its background.
    void OnSysCommand(unsigned id, std::intptr_t param);

    // Files to put in the list when the dialog opens, instead of opening the chooser; taken as
    // a choice is (by full path, their folder the current directory). Before the first show.
    void SetStartFiles(const std::vector<std::string>& paths);

    void OnEncode();
    void OnBrowse();
    void OnDecode();
    void OnChangeFileNames();
    void OnChecksum();

    // The notices of the commands and of the single-file operations they run.

    // Escape and the close box: end the dialog; during a batch, ask whether to stop it, and
    // if so end the dialog once the batch has stopped.
    void OnCancel() override;
    // Exit: as the base's, but not during a batch.
    void OnOK() override;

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
    // Local files dropped anywhere on the dialog, its fields included, replace the list as a
    // choice does; a drop of anything else is refused with a message.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class RunEnd { Done, Stopped, Closing };

    void RunBatch(Command command);
    // Runs `items` on a worker while the dialog takes no input, showing the progress window
    // once the run has lasted kProgressDelay; returns when the worker is done.
    // `outcome` tells what became of the items.
    RunEnd RunCoding(Command command, std::vector<BatchItem> items, CodingRun::Outcome& outcome);
    // The completion box with what the batch did, or the box of a stopped batch.
    void ReportBatch(Command command, const std::vector<BatchItem>& items,
                     const CodingRun::Outcome& outcome, std::size_t skipped);
    // The paths that the File list can carry; the others are named in a warning, at once or
    // (`later`) once the dialog's event loop runs.
    std::vector<std::string> RefuseSemicolonNames(const std::vector<std::string>& paths,
                                                  bool later = false);
    // The password fields: flag a character that 1251 lacks, the show/hide toggle, and no
    // copying out of a field whose password is shown.
    void SetUpPasswordField(QLineEdit* edit);
    void OnPasswordEdited(QLineEdit* edit);
    bool FilterPasswordField(QLineEdit* edit, QEvent* event);
    void RefusePassword(std::string_view caption, std::string_view text);
    // A choice: the list becomes `paths` joined by ";", the commands available, the focus in
    // the password field.
    void TakeFiles(const std::vector<std::string>& paths);
    void TakeFilesFromOutside(const std::vector<std::string>& paths);
    void SetCommandsAvailable(bool available);
    void FocusPassword();

    std::unique_ptr<FileChooser> m_chooser;
    DialogNotifier m_notifier;
    QMenu* m_systemMenu = nullptr;
    std::vector<std::string> m_startFiles;
    CodingRun* m_run = nullptr;  // the batch in work
    bool m_closeRequested = false;
};

}  // namespace kestrin
