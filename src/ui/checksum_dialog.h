#pragma once

#include "checksum/file_digest.h"
#include "platform/progress.h"
#include "dialogkit/dialog.h"
#include "dialogkit/file_chooser.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace kestrin {

// The "Checksums" window (template IDD_CHECKSUMS): one row per readable path of a File list,
// the path and its checksum text, in list order. It opens at once and fills its rows while
// the files are hashed on worker threads, showing how far it got and offering Cancel (which
// leaves the rest out). Long paths are shortened in the middle, with the whole path as the
// tooltip; the checksum column fits the whole checksum text. Rows can be selected and copied
// (Ctrl+C, or Copy and Copy all in the context menu), and Save… writes the list to a file,
// both as "checksum  path" lines that `kestrin-cli checksum --check` reads. Resizable.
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

    // The rows as lines, in list order: the selected ones, or all.
    [[nodiscard]] std::string ChecksumLines(bool selectedOnly) const;

    // Closing the window stops a fill first.
    void OnOK() override;
    void OnCancel() override;

    std::string m_fileNames;  // set by the caller before the window opens
    QTreeWidget* m_list = nullptr;

protected:
    void DoDataExchange(DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    struct Row {
        std::string path;
        Digest digest;
    };

    // Told by the hashing threads; read by the UI thread.
    class Watch : public Progress {
    public:
        void Advance(uint64_t bytes) override { done += bytes; }
        [[nodiscard]] bool StopRequested() const override { return stop; }
        std::atomic<uint64_t> done{0};
        std::atomic<bool> stop{false};
    };

    void OnReady(unsigned generation, std::size_t index, const FileChecksum& checksum);
    void OnFillDone(unsigned generation);
    void StopFill();
    void ShowProgress();
    void OnCopy(bool selectedOnly);
    void OnSave();
    void FitColumns();

    std::unique_ptr<FileChooser> m_ownChooser;
    FileChooser* m_chooser;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_save = nullptr;
    QMenu* m_menu = nullptr;
    QTimer* m_progressTimer = nullptr;

    std::vector<std::string> m_paths;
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
