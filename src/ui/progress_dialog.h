#pragma once

#include "dialogkit/dialog.h"
#include "filecoding/commands.h"
#include "ui/coding_run.h"

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrin {

// The progress window of an Encode or Decode batch (template IDD_PROGRESS): the file in work
// (its number, the count and its name), the bytes done of the total, the rate, and Cancel.
// Not modal: it shows how far the run got while the dialog under it takes no input. Cancel,
// Escape and the close box ask the run to stop (StopAsked) and leave the window up; its owner
// closes it when the run has ended.
class CProgressDlg : public CDialog {
    Q_OBJECT
public:
    CProgressDlg(Command command, QWidget* owner);
    ~CProgressDlg() override;

    // Shows `state`; `path` is the file in work, `seconds` the time since the run began.
    void Update(const CodingRun::State& state, const std::string& path, double seconds);

    void OnCancel() override;

signals:
    void StopAsked();

protected:
    void DoDataExchange(DataExchange& dx) override;

private:
    void ShowStopping();

    QLabel* m_fileLabel = nullptr;
    QLabel* m_bytesLabel = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_stopping = false;
};

// A size in the desktop's units (QLocale::formattedDataSize: KiB, MiB, GiB).
[[nodiscard]] QString DataSize(double bytes);
// A time to wait, "m:ss" or "h:mm:ss".
[[nodiscard]] QString TimeLeft(double seconds);

}  // namespace kestrin
