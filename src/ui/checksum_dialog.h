#pragma once

#include "checksum/file_digest.h"
#include "dialogkit/dialog.h"
#include "dialogkit/file_chooser.h"
#include "platform/progress.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrin {

// The "Checksums" window (template IDD_CHECKSUMS): one row per readable path of a File list,
// the path and its checksum text, in list order. It opens at once and fills its rows while
// the files are hashed on worker threads, showing how far it got in bytes, with the time left,
// and offering Cancel: the paths not reached then get rows that say so, and a line under the
// list says the run was stopped. Long paths are shortened in the middle, with the whole path
// as the tooltip; the File Name column takes the window's width beyond the checksum's. Rows
// can be selected and copied (Ctrl+C, or Copy and Copy all in the context menu, as "checksum
// path" lines; Copy Checksum, the checksum text alone), and Save… writes the lines to a file,
// with paths relative to its folder when the files are under it, so that `kestrin-cli
// checksum --check` reads it there. Verify checks the files a saved list names, as that
// command does in the list's folder, or compares a pasted checksum with the selected row; a
// third column marks each row OK, FAILED or missing. Resizable.
class CChecksumDlg : public CDialog {
    Q_OBJECT
public:
    // `chooser` names the file that Save… writes; by default Qt's save dialog.
    explicit CChecksumDlg(QWidget* owner = nullptr, FileChooser* chooser = nullptr);
    ~CChecksumDlg() override;

    // Empties the list and fills it from m_fileNames, stopping a fill that is under way;
    // returns at once. Paths that cannot be hashed get no row.
    void FillList();
    // Whether a fill is under way.
    [[nodiscard]] bool Filling() const { return m_filling; }

    // The rows that have a checksum as lines, in list order: the selected ones, or all; the
    // paths relative to `base` when they are under it.
    [[nodiscard]] std::string ChecksumLines(bool selectedOnly, const QString& base = {}) const;
    // Whether the last fill was stopped before every path had its turn.
    [[nodiscard]] bool WasStopped() const { return m_stopped; }

    // Checks the files that the checksum list `listPath` names, resolved in its folder, and
    // shows a row for each, marked; returns at once, as FillList does.
    void VerifyList(const std::string& listPath);
    // Compares `text`, a checksum in any form the program writes, with the selected row's.
    void CompareSelected(const QString& text);

    // Closing the window stops a fill first.
    void OnOK() override;
    void OnCancel() override;

    std::string m_fileNames;  // set by the caller before the window opens
    QTreeWidget* m_list = nullptr;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mark { None, Stopped, Ok, Failed, Missing };
    struct Row {
        std::string path;
        std::optional<Digest> digest;  // none for a path not checksummed
        Mark mark = Mark::None;
    };

    // Told by the hashing threads; read by the UI thread.
    class Watch : public Progress {
    public:
        void Advance(uint64_t bytes) override { done += bytes; }
        [[nodiscard]] bool StopRequested() const override { return stop; }
        std::atomic<uint64_t> done{0};
        std::atomic<bool> stop{false};
    };

    // Hashes `paths` on a worker, each compared with its `expected` checksum in a verify.
    void StartFill(std::vector<std::string> paths, std::vector<std::optional<Digest>> expected);
    void AddRow(std::size_t index, const FileChecksum& checksum);
    void SetMark(QTreeWidgetItem* item, Row& row, Mark mark);
    void ShowStatus(const QString& text);
    void OnReady(unsigned generation, std::size_t index, const FileChecksum& checksum);
    void OnFillDone(unsigned generation);
    void StopFill();
    void ShowProgress();
    void OnCopy(bool selectedOnly);
    void OnCopyChecksum();
    void OnVerifyList();
    void OnComparePasted();
    void OnSave();
    void FitColumns();
    void StretchNames();
    void GrowForColumns();

    std::unique_ptr<FileChooser> m_ownChooser;
    FileChooser* m_chooser;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_verify = nullptr;
    QLabel* m_status = nullptr;
    QMenu* m_menu = nullptr;
    QTimer* m_progressTimer = nullptr;

    std::vector<std::string> m_paths;
    std::vector<std::optional<Digest>> m_expected;  // in a verify, one per path
    bool m_verifying = false;
    bool m_stopped = false;
    std::string m_listName;      // the list of the verify
    std::size_t m_improper = 0;  // its lines that are not checksum lines
    QElapsedTimer m_clock;
    std::vector<std::optional<FileChecksum>> m_results;
    std::size_t m_shown = 0;  // results before this one have had their turn in the list
    std::vector<Row> m_rows;  // one per list row
    uint64_t m_totalBytes = 0;
    unsigned m_generation = 0;  // of the fill that results belong to
    bool m_filling = false;
    std::unique_ptr<Watch> m_watch;
    std::jthread m_worker;
};

}  // namespace kestrin
