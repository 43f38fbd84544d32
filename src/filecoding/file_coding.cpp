#include "filecoding/file_coding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "cipher/chunk_coding.h"
#include "cipher/key_material.h"
#include "filecoding/chunk_pipeline.h"
#include "filecoding/coding_batch.h"
#include "filecoding/commands.h"
#include "platform/files.h"

namespace kestrin {

namespace {

constexpr std::string_view kCopyPrefix = "crcopy_";

// Reports the failures of one operation, under its caption unless a failure has its own.
class Reporter {
public:
    Reporter(Notifier& notifier, std::string_view caption)
        : m_notifier(notifier), m_caption(caption) {}

    CodingResult Fail(Failure failure) const {
        if (failure.caption.empty())
            failure.caption = m_caption;
        m_notifier.failure(failure);
        return CodingResult::Failed;
    }
    CodingResult Fail(FailureKind kind, std::string_view message, std::string_view path,
                      int error = 0) const {
        return Fail({.kind = kind, .message = message, .path = path, .error = error});
    }

private:
    Notifier& m_notifier;
    std::string_view m_caption;
};

// One pass of a file through the pipeline: reads from `source`, appends to an output, tells
// `progress` of every chunk written and asks it, chunk by chunk, whether to stop. Keeps the
// errno of a failed read or write.
class Transfer {
public:
    Transfer(const File& source, Progress* progress) : m_source(source), m_progress(progress) {}

    // Runs the pipeline; what it returns, with Stopped when the progress asked to stop.
    CodingResult Run(ChunkPipeline& pipeline, CodingDirection direction,
                     const KeyMaterial& material, const File& output, PipelineResult* result) {
        *result =
            pipeline.Run(direction, material.key, material.startVector, Reader(), Writer(output));
        return m_stopped                         ? CodingResult::Stopped
               : *result == PipelineResult::Done ? CodingResult::Done
                                                 : CodingResult::Failed;
    }

    [[nodiscard]] int ReadError() const { return m_readError; }
    [[nodiscard]] int WriteError() const { return m_writeError; }

private:
    bool StopNow() {
        if (m_progress != nullptr && m_progress->StopRequested())
            m_stopped = true;
        return m_stopped;
    }

    // Runs on the pipeline's reader thread; m_readError is read only after the run.
    ChunkPipeline::Reader Reader() {
        return [this](uint8_t* buffer, std::size_t size) -> std::size_t {
            if (StopNow())
                return 0;
            return ReadFull(m_source, buffer, size, &m_readError);
        };
    }

    ChunkPipeline::Writer Writer(const File& output) {
        return [this, &output](int64_t, const uint8_t* buffer, std::size_t size) {
            for (std::size_t at = 0; at < size; at += kChunkSize) {
                if (StopNow())
                    return false;
                const std::size_t chunk = std::min(kChunkSize, size - at);
                if (WriteFull(output, buffer + at, chunk, &m_writeError) != chunk)
                    return false;
                if (m_progress != nullptr)
                    m_progress->Advance(chunk);
            }
            return true;
        };
    }

    const File& m_source;
    Progress* m_progress;
    std::atomic<bool> m_stopped{false};
    int m_readError = 0;
    int m_writeError = 0;
};

// The refusal, if any, of a batch for coding the file `id` named `path`; `rewrites` when the
// coding replaces that very file (decoding in place).
std::optional<CodingResult> CheckSource(const CodingBatch* batch, const std::optional<FileId>& id,
                                        const std::string& path, bool rewrites,
                                        const Reporter& report) {
    if (batch == nullptr || !id)
        return std::nullopt;
    if (const auto first = batch->CodedAs(*id)) {
        const std::string message =
            std::string(kSameFileText1) + *first + std::string(kSameFileText2);
        return report.Fail(FailureKind::SameFile, message, path);
    }
    if (const auto source = rewrites ? batch->WrittenFrom(*id) : std::nullopt) {
        const std::string message =
            std::string(kBatchOutputText1) + *source + std::string(kBatchOutputText2);
        return report.Fail(FailureKind::BatchOutput, message, path);
    }
    return std::nullopt;
}

// The refusal, if any, of writing `outputPath` (where a file stands when `exists`): it names an
// output of the batch, or a file the options keep.
std::optional<CodingResult> RefuseOutput(const CodingOptions& options,
                                         const std::string& outputPath, bool exists,
                                         const Reporter& report) {
    const auto id = options.batch != nullptr ? IdOfPath(outputPath) : std::nullopt;
    if (const auto source = id ? options.batch->WrittenFrom(*id) : std::nullopt) {
        const std::string message =
            std::string(kBatchOutputText1) + *source + std::string(kBatchOutputText2);
        return report.Fail(FailureKind::BatchOutput, message, outputPath);
    }
    if (exists && !options.replaceExisting)
        return report.Fail(FailureKind::OutputExists, kOutputExistsText, outputPath);
    return std::nullopt;
}

void NoteDone(CodingBatch* batch, const std::optional<FileId>& source,
              const std::optional<FileId>& output, const std::string& path) {
    if (batch == nullptr)
        return;
    if (source)
        batch->NoteCoded(*source, path);
    if (output)
        batch->NoteWritten(*output, path);
}

// How coding into a new output words each failure once the output exists.
struct OutputTexts {
    std::string_view readPath;   // the file that a failed read names
    std::string_view writeText;  // the text and the file that a failed write names
    std::string_view writePath;
    std::string_view outputPath;
    std::string_view createCaption;  // and text, for an output that cannot be put in place
    std::string_view createText;
};

// Codes all of `source` into `output` through `pipeline`, then gives the output its name,
// replacing a file there if `replace` (flushed first when `flush`).
CodingResult CodeIntoOutput(CodingDirection direction, const KeyMaterial& material,
                            const File& source, ChunkPipeline& pipeline, PendingOutput& output,
                            bool replace, bool flush, const OutputTexts& texts,
                            const Reporter& report, Progress* progress) {
    Transfer transfer(source, progress);
    PipelineResult result{};
    const CodingResult outcome =
        transfer.Run(pipeline, direction, material, output.Output(), &result);
    if (outcome == CodingResult::Stopped)
        return outcome;
    if (result == PipelineResult::ReadFailed)
        return report.Fail(FailureKind::Read, kReadFailedText, texts.readPath,
                           transfer.ReadError());
    if (result == PipelineResult::WriteFailed) {
        return report.Fail({.kind = FailureKind::Write,
                            .message = texts.writeText,
                            .path = texts.writePath,
                            .error = transfer.WriteError(),
                            .file = texts.outputPath});
    }
    switch (output.Commit(replace, flush)) {
        case PendingOutput::CommitResult::Done:
            return CodingResult::Done;
        case PendingOutput::CommitResult::WriteFailed:
            return report.Fail({.kind = FailureKind::Write,
                                .message = texts.writeText,
                                .path = texts.writePath,
                                .error = errno,
                                .file = texts.outputPath});
        case PendingOutput::CommitResult::Exists:
            return report.Fail(FailureKind::OutputExists, kOutputExistsText, texts.outputPath);
        case PendingOutput::CommitResult::RenameFailed:
            break;
    }
    return report.Fail({.kind = FailureKind::Create,
                        .caption = texts.createCaption,
                        .message = texts.createText,
                        .path = texts.outputPath,
                        .error = errno});
}

// Makes the output for `outputPath`, which needs a name part; when it replaces a file, that file
// must allow it, and the output takes its mode and owner. False with errno on a failure.
bool CreateOutput(PendingOutput& output, const std::string& outputPath) {
    if (NamePart(outputPath).empty()) {
        errno = EISDIR;
        return false;
    }
    std::optional<struct stat> replaced;
    return MayReplace(outputPath, &replaced) && output.Create(outputPath) &&
           (!replaced || output.TakeModeAndOwner(*replaced));
}

}  // namespace

std::string_view NamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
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

std::string CodedCopyPath(std::string_view path) {
    std::string copyPath{kCopyPrefix};
    copyPath += NamePart(path);
    return copyPath;
}

bool DecodesInPlace(std::string_view path) {
    return !HasCopyPrefix(NamePart(path));
}

std::string DecodedPath(std::string_view path) {
    if (DecodesInPlace(path))
        return std::string(path);
    const std::string_view name = NamePart(path);
    std::string outputPath{path.substr(0, path.size() - name.size())};
    outputPath += name.substr(kCopyPrefix.size());
    return outputPath;
}

CodingResult EncodeFile(const std::string& path, std::string& password, Notifier& notifier,
                        const CodingOptions& options) {
    const KeyMaterial material{password};
    const Reporter report{notifier, kEncodeFileCaption};

    const File source = OpenRegularFile(path, OpenMode::Read);
    if (!source.IsOpen())
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    const int64_t length = FileLength(source);
    if (length < 0)
        return report.Fail(FailureKind::Length, kEncodeLengthFailedText, path, errno);
    const auto sourceId = IdOf(source);
    if (const auto refused = CheckSource(options.batch, sourceId, path, false, report))
        return *refused;
    const std::string copyPath = CodedCopyPath(path);
    const bool exists = PathExists(copyPath);
    if (length == 0 && !exists)
        return CodingResult::Done;
    if (const auto refused = RefuseOutput(options, copyPath, exists, report))
        return *refused;
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Encode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});
    PendingOutput copy;
    if (!CreateOutput(copy, copyPath))
        return report.Fail(FailureKind::Create, kCreateFailedText, copyPath, errno);

    const OutputTexts texts{path,     kEncodeWriteFailedText, path,
                            copyPath, kEncodeFileCaption,     kCreateFailedText};
    const CodingResult outcome =
        CodeIntoOutput(CodingDirection::Encode, material, source, pipeline, copy,
                       options.replaceExisting, exists, texts, report, options.progress);
    if (outcome == CodingResult::Done)
        NoteDone(options.batch, sourceId, IdOfPath(copyPath), path);
    return outcome;
}

namespace {

CodingResult DecodeCopy(const std::string& path, const std::string& outputPath,
                        const KeyMaterial& material, const Reporter& report,
                        const CodingOptions& options) {
    const File source = OpenRegularFile(path, OpenMode::Read);
    if (!source.IsOpen())
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    const auto sourceId = IdOf(source);
    if (const auto refused = CheckSource(options.batch, sourceId, path, false, report))
        return *refused;
    const bool exists = PathExists(outputPath);
    if (const auto refused = RefuseOutput(options, outputPath, exists, report))
        return *refused;
    PendingOutput output;
    if (!CreateOutput(output, outputPath)) {
        return report.Fail({.kind = FailureKind::Create,
                            .caption = kDecodeCreateCaption,
                            .message = kOpenFailedText,
                            .path = outputPath,
                            .error = errno});
    }
    const int64_t length = FileLength(source);
    if (length < 0)
        return report.Fail(FailureKind::Length, kDecodeLengthFailedText, path, errno);
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});

    const OutputTexts texts{path,       kDecodeWriteFailedText, outputPath,
                            outputPath, kDecodeCreateCaption,   kOpenFailedText};
    const CodingResult outcome =
        CodeIntoOutput(CodingDirection::Decode, material, source, pipeline, output,
                       options.replaceExisting, exists, texts, report, options.progress);
    if (outcome == CodingResult::Done)
        NoteDone(options.batch, sourceId, IdOfPath(outputPath), path);
    return outcome;
}

// Decodes into a new file beside the coded one and renames it over the coded one once it is
// complete and on the disk: the name never holds a half-decoded file, and a second run over
// the finished file decodes it again only if asked again.
CodingResult DecodeInPlace(const std::string& path, const KeyMaterial& material,
                           const Reporter& report, const CodingOptions& options) {
    const File file = OpenRegularFile(path, OpenMode::ReadWrite);
    if (!file.IsOpen())
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    if (!TryLockExclusive(file)) {
        if (errno == EWOULDBLOCK)
            return report.Fail(FailureKind::InUse, kInUseText, path);
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    }
    // Replace the file itself, not a link to it; and only if the name still leads to the file
    // locked here, which another run may have replaced in the meantime.
    const auto id = IdOf(file);
    const std::string target = ResolvedPathOf(file).value_or(path);
    if (!id || IdOfPath(target) != id)
        return report.Fail(FailureKind::InUse, kInUseText, path);
    if (const auto refused = CheckSource(options.batch, id, path, true, report))
        return *refused;
    const int64_t length = FileLength(file);
    if (length < 0)
        return report.Fail(FailureKind::Length, kDecodeLengthFailedText, path, errno);
    if (length == 0) {
        NoteDone(options.batch, id, id, path);
        return CodingResult::Done;
    }
    struct stat st {};
    if (::fstat(file.Descriptor(), &st) != 0)
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});
    PendingOutput output;
    if (!output.Create(target) || !output.TakeModeAndOwner(st))
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);

    auto failLeavingOriginal = [&](FailureKind kind, std::string_view message, int error) {
        return report.Fail({.kind = kind,
                            .message = message,
                            .path = path,
                            .error = error,
                            .note = kOriginalKeptNote});
    };
    Transfer transfer(file, options.progress);
    PipelineResult result{};
    const CodingResult outcome =
        transfer.Run(pipeline, CodingDirection::Decode, material, output.Output(), &result);
    if (outcome == CodingResult::Stopped)
        return outcome;
    if (result == PipelineResult::ReadFailed)
        return failLeavingOriginal(FailureKind::Read, kReadFailedText, transfer.ReadError());
    if (result == PipelineResult::WriteFailed)
        return failLeavingOriginal(FailureKind::Write, kDecodeWriteFailedText,
                                   transfer.WriteError());
    const auto newId = IdOf(output.Output());
    if (output.Commit(true, true) != PendingOutput::CommitResult::Done)
        return failLeavingOriginal(FailureKind::Write, kDecodeWriteFailedText, errno);
    // The file now has the new inode; by either, it is the file this batch decoded.
    NoteDone(options.batch, id, newId, path);
    NoteDone(options.batch, newId, std::nullopt, path);
    return CodingResult::Done;
}

}  // namespace

CodingResult DecodeFile(const std::string& path, std::string& password, Notifier& notifier,
                        const CodingOptions& options) {
    const KeyMaterial material{password};
    const Reporter report{notifier, kDecodeFileCaption};
    if (!DecodesInPlace(path))
        return DecodeCopy(path, DecodedPath(path), material, report, options);
    if (!options.allowInPlace)
        return report.Fail(FailureKind::NotInPlace, kNotInPlaceText, path);
    return DecodeInPlace(path, material, report, options);
}

}  // namespace kestrin
