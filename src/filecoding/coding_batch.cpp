/*
 * Keeps two lists of file identities, each with the path it was noted under, searched linearly.
 */
#include "filecoding/coding_batch.h"

namespace kestrin {

std::optional<std::string> CodingBatch::Find(
    const std::vector<std::pair<FileId, std::string>>& list, const FileId& id) {
    // The first matching entry wins, so a duplicate noted later is never returned.
    for (const auto& [known, path] : list) {
        if (known == id)
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> CodingBatch::CodedAs(const FileId& id) const {
    return Find(m_coded, id);
}

std::optional<std::string> CodingBatch::WrittenFrom(const FileId& id) const {
    return Find(m_written, id);
}

void CodingBatch::NoteCoded(const FileId& id, std::string_view path) {
    m_coded.emplace_back(id, std::string(path));
}

// The path is copied, so the view need not outlive the call.
void CodingBatch::NoteWritten(const FileId& id, std::string_view sourcePath) {
    m_written.emplace_back(id, std::string(sourcePath));
}

}  // namespace kestrin
