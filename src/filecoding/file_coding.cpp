#include "filecoding/file_coding.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "cipher/chunk_coding.h"
#include "cipher/key_material.h"
#include "filecoding/chunk_pipeline.h"
#include "platform/files.h"

namespace kestrin {

static_assert(kChunkSize == kCfbChunkSize, "the file coders and the chunk coders cut alike");

namespace {

constexpr std::string_view kCopyPrefix = "crcopy_";

constexpr std::string_view kEncodeCaption = "File encoding";
constexpr std::string_view kDecodeCaption = "Decoding file";
constexpr std::string_view kDecodeCreateCaption = "Decodinf file";

constexpr std::string_view kOpenFailed = "Error open file ";
constexpr std::string_view kEncodeLengthFailed = "Error get file length ";
constexpr std::string_view kDecodeLengthFailed = "Error get length of file ";
constexpr std::string_view kNoMemory = "Error memory allocation";
constexpr std::string_view kCreateFailed = "Error create encoded file ";
constexpr std::string_view kReadFailed = "Error read file ";
constexpr std::string_view kEncodeWriteFailed = "Error write file ";
constexpr std::string_view kDecodeWriteFailed = "Error write to file ";
constexpr std::string_view kOutputExists = kOutputExistsText;
constexpr std::string_view kNotInPlace = kNotInPlaceText;

std::string Concat(std::string_view text, std::string_view path) {
    std::string message{text};
    message += path;
    return message;
}

// Key material that is wiped when the call ends, whichever way it ends.
struct KeyMaterial {
    uint8_t key[32];
    uint8_t startVector[8];
    explicit KeyMaterial(std::string& password) { MakeKeyMaterial(password, key, startVector); }
    ~KeyMaterial() {
        ::explicit_bzero(key, sizeof key);
        ::explicit_bzero(startVector, sizeof startVector);
    }
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;
};

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An output file under construction: a temporary beside its final name, removed unless
// Commit() renames it into place.
class PendingOutput {
public:
    PendingOutput() = default;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput() {
        m_file.Close();
        if (!m_tempPath.empty())
            ::unlink(m_tempPath.c_str());
    }

    // Creates the temporary in the folder of `finalPath`. False when `finalPath` cannot name
    // a file (empty, a folder) or the folder does not take a new file.
    [[nodiscard]] bool Create(const std::string& finalPath) {
        if (NamePart(finalPath).empty() || IsDirectory(finalPath))
            return false;
        const std::string_view name = NamePart(finalPath);
        std::string temp{finalPath.substr(0, finalPath.size() - name.size())};
        temp += ".kestrin-XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        m_file = File{fd};
        m_tempPath = std::move(temp);
        m_finalPath = finalPath;
        return true;
    }

    [[nodiscard]] const File& Output() const { return m_file; }

    enum class CommitResult { Done, WriteFailed, Exists, RenameFailed };

    // Closes the temporary and renames it over the final name; with `replace` false an
    // existing final name is kept and the result is Exists.
    [[nodiscard]] CommitResult Commit(bool replace) {
        if (!m_file.Close())
            return CommitResult::WriteFailed;
        const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
        if (::renameat2(AT_FDCWD, m_tempPath.c_str(), AT_FDCWD, m_finalPath.c_str(), flags) != 0)
            return errno == EEXIST ? CommitResult::Exists : CommitResult::RenameFailed;
        m_tempPath.clear();
        return CommitResult::Done;
    }

private:
    File m_file;
    std::string m_tempPath;
    std::string m_finalPath;
};

// Reads the source front to back; the pipeline asks in file order.
ChunkPipeline::Reader ReadFrom(const File& file) {
    return [&file](uint8_t* buffer, std::size_t size) { return ReadFull(file, buffer, size); };
}

// Appends to a new output; the pipeline writes in file order.
ChunkPipeline::Writer AppendTo(const File& file) {
    return [&file](int64_t, const uint8_t* buffer, std::size_t size) {
        return WriteFull(file, buffer, size) == size;
    };
}

// A warning as the user sees it.
struct Report {
    std::string_view caption;
    std::string text;
};

// What coding into a new output reports for each failure once the output exists.
struct OutputReports {
    Report readFailed;
    Report writeFailed;
    Report exists;
    Report renameFailed;
};

// Codes all of `source` into `output` through `pipeline`, then renames the output into place.
bool CodeIntoOutput(CodingDirection direction, const KeyMaterial& material, const File& source,
                    ChunkPipeline& pipeline, PendingOutput& output, bool replace,
                    const OutputReports& reports, Notifier& notifier) {
    auto fail = [&notifier](const Report& report) {
        notifier.warning(report.caption, report.text);
        return false;
    };
    switch (pipeline.Run(direction, material.key, material.startVector, ReadFrom(source),
                         AppendTo(output.Output()))) {
        case PipelineResult::ReadFailed:
            return fail(reports.readFailed);
        case PipelineResult::WriteFailed:
            return fail(reports.writeFailed);
        case PipelineResult::Done:
            break;
    }
    switch (output.Commit(replace)) {
        case PendingOutput::CommitResult::Done:
            return true;
        case PendingOutput::CommitResult::WriteFailed:
            return fail(reports.writeFailed);
        case PendingOutput::CommitResult::Exists:
            return fail(reports.exists);
        case PendingOutput::CommitResult::RenameFailed:
            break;
    }
    return fail(reports.renameFailed);
}

}  // namespace

std::string_view NamePart(std::string_view path) {
    std::size_t p = 0;
    for (std::size_t s; p < path.size() && (s = path.find('\\', p)) != std::string_view::npos;)
        p = s + 1;
    for (std::size_t s; p < path.size() && (s = path.find('/', p)) != std::string_view::npos;)
        p = s + 1;
    return path.substr(p);
}

bool HasCopyPrefix(std::string_view name) {
    if (name.size() < kCopyPrefix.size())
        return false;
    for (std::size_t i = 0; i < kCopyPrefix.size(); ++i) {
        const char c = name[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kCopyPrefix[i])
            return false;
    }
    return true;
}

bool EncodeFile(const std::string& path, std::string& password, Notifier& notifier,
                const CodingOptions& options) {
    const KeyMaterial material{password};
    auto fail = [&](std::string_view text, std::string_view subject) {
        notifier.warning(kEncodeCaption, Concat(text, subject));
        return false;
    };

    const File source = OpenRegularFile(path, OpenMode::Read);
    if (!source.IsOpen())
        return fail(kOpenFailed, path);
    const int64_t length = FileLength(source);
    if (length < 0)
        return fail(kEncodeLengthFailed, path);
    if (length == 0)
        return true;
    const std::string copyPath = Concat(kCopyPrefix, NamePart(path));
    if (!options.replaceExisting && PathExists(copyPath))
        return fail(kOutputExists, copyPath);
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Encode)))
        return fail(kNoMemory, {});
    PendingOutput copy;
    if (!copy.Create(copyPath))
        return fail(kCreateFailed, copyPath);

    const OutputReports reports{{kEncodeCaption, Concat(kReadFailed, path)},
                                {kEncodeCaption, Concat(kEncodeWriteFailed, path)},
                                {kEncodeCaption, Concat(kOutputExists, copyPath)},
                                {kEncodeCaption, Concat(kCreateFailed, copyPath)}};
    return CodeIntoOutput(CodingDirection::Encode, material, source, pipeline, copy,
                          options.replaceExisting, reports, notifier);
}

namespace {

bool DecodeCopy(const std::string& path, const std::string& outputPath, const KeyMaterial& material,
                Notifier& notifier, const CodingOptions& options) {
    auto fail = [&](std::string_view text, std::string_view subject,
                    std::string_view caption = kDecodeCaption) {
        notifier.warning(caption, Concat(text, subject));
        return false;
    };

    const File source = OpenRegularFile(path, OpenMode::Read);
    if (!source.IsOpen())
        return fail(kOpenFailed, path);
    if (!options.replaceExisting && PathExists(outputPath))
        return fail(kOutputExists, outputPath);
    PendingOutput output;
    if (!output.Create(outputPath))
        return fail(kOpenFailed, outputPath, kDecodeCreateCaption);
    const int64_t length = FileLength(source);
    if (length < 0)
        return fail(kDecodeLengthFailed, path);
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return fail(kNoMemory, {});

    const OutputReports reports{{kDecodeCaption, Concat(kReadFailed, path)},
                                {kDecodeCaption, Concat(kDecodeWriteFailed, outputPath)},
                                {kDecodeCaption, Concat(kOutputExists, outputPath)},
                                {kDecodeCreateCaption, Concat(kOpenFailed, outputPath)}};
    return CodeIntoOutput(CodingDirection::Decode, material, source, pipeline, output,
                          options.replaceExisting, reports, notifier);
}

bool DecodeInPlace(const std::string& path, const KeyMaterial& material, Notifier& notifier) {
    auto fail = [&](std::string_view text, std::string_view subject) {
        notifier.warning(kDecodeCaption, Concat(text, subject));
        return false;
    };

    const File file = OpenRegularFile(path, OpenMode::ReadWrite);
    if (!file.IsOpen())
        return fail(kOpenFailed, path);
    const int64_t length = FileLength(file);
    if (length < 0)
        return fail(kDecodeLengthFailed, path);
    if (length == 0)
        return true;
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return fail(kNoMemory, {});

    // Reads run ahead of the writes; each decoded batch goes back over its own coded bytes.
    const ChunkPipeline::Writer writeBack = [&file](int64_t offset, const uint8_t* buffer,
                                                    std::size_t size) {
        return WriteFullAt(file, buffer, size, offset) == size;
    };
    switch (pipeline.Run(CodingDirection::Decode, material.key, material.startVector,
                         ReadFrom(file), writeBack)) {
        case PipelineResult::ReadFailed:
            return fail(kReadFailed, path);
        case PipelineResult::WriteFailed:
            return fail(kDecodeWriteFailed, path);
        case PipelineResult::Done:
            break;
    }
    return true;
}

}  // namespace

bool DecodeFile(const std::string& path, std::string& password, Notifier& notifier,
                const CodingOptions& options) {
    const KeyMaterial material{password};
    const std::string_view name = NamePart(path);
    if (HasCopyPrefix(name)) {
        std::string outputPath = path.substr(0, path.size() - name.size());
        outputPath += name.substr(kCopyPrefix.size());
        return DecodeCopy(path, outputPath, material, notifier, options);
    }
    if (!options.allowInPlace) {
        notifier.warning(kDecodeCaption, Concat(kNotInPlace, path));
        return false;
    }
    return DecodeInPlace(path, material, notifier);
}

}  // namespace kestrin
