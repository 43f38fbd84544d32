#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace kestrin {

// What one batch of Encode or Decode has done so far: the files it coded and the outputs it
// wrote, each by device and inode, so that no file is coded twice (named twice, or by two
// paths) and no output of the batch is replaced by a later file of it.
class CodingBatch {
public:
    // The path under which file `id` was coded earlier in this batch.
    [[nodiscard]] std::optional<std::string> CodedAs(const FileId& id) const;
    // The path of the file whose coding wrote `id` earlier in this batch (a coded copy, a
    // decoded copy, or a file decoded in place).
    [[nodiscard]] std::optional<std::string> WrittenFrom(const FileId& id) const;

    void NoteCoded(const FileId& id, std::string_view path);
    void NoteWritten(const FileId& id, std::string_view sourcePath);

private:
    static std::optional<std::string> Find(const std::vector<std::pair<FileId, std::string>>& list,
                                           const FileId& id);

    std::vector<std::pair<FileId, std::string>> m_coded;
    std::vector<std::pair<FileId, std::string>> m_written;
};

}  // namespace kestrin
