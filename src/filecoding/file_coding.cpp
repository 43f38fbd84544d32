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
#include "platform/process.h"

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

// One pass of a file through the pipeline: reads `source` to its end, appends to an output,
// tells `progress` of every chunk written and asks it, chunk by chunk and at every wait of a
// stream, whether to stop. Keeps the errno of a failed read or write and the count read.
class Transfer {
public:
    Transfer(InputFile& source, Progress* progress) : m_source(source), m_progress(progress) {}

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
    [[nodiscard]] uint64_t BytesRead() const { return m_bytesRead; }

private:
    bool StopNow() {
        if (m_progress != nullptr && m_progress->StopRequested())
            m_stopped = true;
        return m_stopped;
    }

    // Runs on the pipeline's reader thread; m_readError and m_bytesRead are read only after
    // the run.
    ChunkPipeline::Reader Reader() {
        return [this](uint8_t* buffer, std::size_t size, bool& failed) -> std::size_t {
            if (StopNow()) {
                failed = true;
                return 0;
            }
            int error = 0;
            const std::size_t n = m_source.Read(buffer, size, &error, m_progress);
            m_bytesRead += n;
            if (error == EINTR && StopNow()) {
                failed = true;
            } else if (error != 0) {
                m_readError = error;
                failed = true;
            }
            return n;
        };
    }

    ChunkPipeline::Writer Writer(const File& output) {
        return [this, &output](const uint8_t* buffer, std::size_t size) {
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

    InputFile& m_source;
    Progress* m_progress;
    std::atomic<bool> m_stopped{false};
    int m_readError = 0;
    int m_writeError = 0;
    uint64_t m_bytesRead = 0;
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

// The refusal, if any, of writing `outputPath`, which `what` describes: it names an output of
// the batch, or a file the options keep.
std::optional<CodingResult> RefuseOutput(const CodingOptions& options,
                                         const std::string& outputPath,
                                         const OutputInspection& what, const Reporter& report) {
    const auto id = options.batch != nullptr ? what.id : std::nullopt;
    if (const auto source = id ? options.batch->WrittenFrom(*id) : std::nullopt) {
        const std::string message =
            std::string(kBatchOutputText1) + *source + std::string(kBatchOutputText2);
        return report.Fail(FailureKind::BatchOutput, message, outputPath);
    }
    if (what.exists && !options.replaceExisting)
        return report.Fail(FailureKind::OutputExists, kOutputExistsText, outputPath);
    return std::nullopt;
}

// Notes in the batch that `path` was coded into `output`. A file decoded in place is the same
// member under its new identity (`source` is then nothing): its old inode is free for a later
// file to take, which must not pass for this one.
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
    FailureKind createKind;          // the kind, caption and text of an output that cannot
    std::string_view createCaption;  // be put in place
    std::string_view createText;
    std::string_view note;  // said after every failure: what it left
};

// What the commit of an output does.
struct CommitPlan {
    bool replace = false;               // the output may replace a file at its name
    bool flush = false;                 // the output is on the disk before it takes the name
    bool skipEmpty = false;             // nothing read and nothing at the name: no output is made
    const struct stat* like = nullptr;  // the replaced file, whose mode and owner it takes
};

// Codes all of `source` into `output` through `pipeline` and, when the source did not change
// meanwhile and no stop was asked, gives the output its name as `plan` says. Once the commit
// has begun a stop no longer counts: the file is finished. `*written` receives the output's
// identity when it is done.
CodingResult CodeIntoOutput(CodingDirection direction, const KeyMaterial& material,
                            InputFile& source, ChunkPipeline& pipeline, PendingOutput& output,
                            const CommitPlan& plan, const OutputTexts& texts,
                            const Reporter& report, Progress* progress,
                            std::optional<FileId>* written) {
    auto fail = [&](FailureKind kind, std::string_view message, std::string_view path, int error,
                    std::string_view file = {}) {
        return report.Fail({.kind = kind,
                            .message = message,
                            .path = path,
                            .error = error,
                            .file = file,
                            .note = texts.note});
    };
    Transfer transfer(source, progress);
    PipelineResult result{};
    const CodingResult outcome =
        transfer.Run(pipeline, direction, material, output.Output(), &result);
    if (outcome == CodingResult::Stopped)
        return outcome;
    if (result == PipelineResult::ReadFailed)
        return fail(FailureKind::Read, kReadFailedText, texts.readPath, transfer.ReadError());
    if (result == PipelineResult::WriteFailed) {
        return fail(FailureKind::Write, texts.writeText, texts.writePath, transfer.WriteError(),
                    texts.outputPath);
    }
    // A file that changed while it was read gives no output: what was read is of no moment.
    if (const int change = source.CheckUnchanged(transfer.BytesRead()); change != 0)
        return fail(FailureKind::Read, kReadFailedText, texts.readPath, change == -1 ? 0 : change);
    if (plan.skipEmpty && transfer.BytesRead() == 0)
        return CodingResult::Done;
    // The last moment a stop leaves everything as it was.
    if (progress != nullptr && progress->StopRequested())
        return CodingResult::Stopped;
    *written = IdOf(output.Output());
    switch (output.Commit(plan.replace, plan.flush, plan.like)) {
        case PendingOutput::CommitResult::Done:
            return CodingResult::Done;
        case PendingOutput::CommitResult::WriteFailed:
            return fail(FailureKind::Write, texts.writeText, texts.writePath, errno,
                        texts.outputPath);
        case PendingOutput::CommitResult::Exists:
            return report.Fail(FailureKind::OutputExists, kOutputExistsText, texts.outputPath);
        case PendingOutput::CommitResult::RenameFailed:
            break;
    }
    return report.Fail({.kind = texts.createKind,
                        .caption = texts.createCaption,
                        .message = texts.createText,
                        .path = texts.outputPath,
                        .error = errno,
                        .note = texts.note});
}

// Makes the output for `outputPath`, as `what` found it: it needs a name part, and a file it
// replaces must allow it. False with errno on a failure; `*folderRefused` tells when the folder
// is what refused the new file.
bool CreateOutput(PendingOutput& output, const std::string& outputPath,
                  const OutputInspection& what, bool* folderRefused) {
    *folderRefused = false;
    if (NamePart(outputPath).empty() || what.directory) {
        errno = EISDIR;
        return false;
    }
    if (what.refusal != 0) {
        errno = what.refusal;
        return false;
    }
    if (output.Create(outputPath))
        return true;
    *folderRefused = errno == EACCES || errno == EPERM || errno == EROFS;
    return false;
}

// The failure of CreateOutput for `outputPath`, named as the dialog names it, and after the
// folder where the folder refused.
CodingResult FailCreate(const Reporter& report, Failure failure, bool folderRefused,
                        const std::string& folder) {
    failure.kind = FailureKind::Create;
    failure.error = errno;
    if (folderRefused)
        failure.file = folder;
    return report.Fail(failure);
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
    const SecretHeld secret;
    const KeyMaterial material{password};
    const Reporter report{notifier, kEncodeFileCaption};

    InputFile source;
    if (!source.Open(path, true))
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    const int64_t length = source.LengthAtStart();
    const auto sourceId = IdOf(source.Handle());
    if (const auto refused = CheckSource(options.batch, sourceId, path, false, report))
        return *refused;
    const std::string copyPath = CodedCopyPath(path);
    const OutputInspection existing = InspectOutput(copyPath);
    // An empty file makes no copy; a file in /proc says 0 and has content all the same.
    if (!source.IsStream() && length == 0 && !existing.exists && !source.HasContent())
        return CodingResult::Done;
    if (const auto refused = RefuseOutput(options, copyPath, existing, report))
        return *refused;
    // The buffers before the copy. The order decides which message a user sees when both
    // would fail (a file too long for the memory, in a folder closed to new files): encoding
    // says "Error memory allocation" and makes no copy, as the dialog always has. DecodeCopy
    // goes the other way, and there the output is named first.
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Encode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});
    PendingOutput copy;
    bool folderRefused = false;
    if (!CreateOutput(copy, copyPath, existing, &folderRefused)) {
        return FailCreate(report, {.message = kCreateFailedText, .path = copyPath}, folderRefused,
                          FolderOf(copyPath));
    }

    const OutputTexts texts{.readPath = path,
                            .writeText = kEncodeWriteFailedText,
                            .writePath = path,
                            .outputPath = copyPath,
                            .createKind = FailureKind::Create,
                            .createCaption = kEncodeFileCaption,
                            .createText = kCreateFailedText,
                            .note = {}};
    const CommitPlan plan{.replace = options.replaceExisting,
                          .flush = existing.exists,
                          .skipEmpty = !existing.exists,
                          .like = existing.replaced ? &*existing.replaced : nullptr};
    std::optional<FileId> written;
    const CodingResult outcome =
        CodeIntoOutput(CodingDirection::Encode, material, source, pipeline, copy, plan, texts,
                       report, options.progress, &written);
    if (outcome == CodingResult::Done)
        NoteDone(options.batch, sourceId, written, path);
    return outcome;
}

namespace {

CodingResult DecodeCopy(const std::string& path, const std::string& outputPath,
                        const KeyMaterial& material, const Reporter& report,
                        const CodingOptions& options) {
    InputFile source;
    if (!source.Open(path, true))
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    const auto sourceId = IdOf(source.Handle());
    if (const auto refused = CheckSource(options.batch, sourceId, path, false, report))
        return *refused;
    const OutputInspection existing = InspectOutput(outputPath);
    if (const auto refused = RefuseOutput(options, outputPath, existing, report))
        return *refused;
    // The output before the buffers, as the dialog has always done it: when both would fail,
    // the user sees the decoded copy that cannot be made ("Error open file" with its name),
    // not "Error memory allocation". EncodeFile goes the other way; the order decides which
    // message a user sees, so each keeps its own.
    PendingOutput output;
    bool folderRefused = false;
    if (!CreateOutput(output, outputPath, existing, &folderRefused)) {
        return FailCreate(
            report,
            {.caption = kDecodeCreateCaption, .message = kOpenFailedText, .path = outputPath},
            folderRefused, FolderOf(outputPath));
    }
    const int64_t length = source.LengthAtStart();
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});

    const OutputTexts texts{.readPath = path,
                            .writeText = kDecodeWriteFailedText,
                            .writePath = outputPath,
                            .outputPath = outputPath,
                            .createKind = FailureKind::Create,
                            .createCaption = kDecodeCreateCaption,
                            .createText = kOpenFailedText,
                            .note = {}};
    const CommitPlan plan{.replace = options.replaceExisting,
                          .flush = existing.exists,
                          .skipEmpty = false,
                          .like = existing.replaced ? &*existing.replaced : nullptr};
    std::optional<FileId> written;
    const CodingResult outcome =
        CodeIntoOutput(CodingDirection::Decode, material, source, pipeline, output, plan, texts,
                       report, options.progress, &written);
    if (outcome == CodingResult::Done)
        NoteDone(options.batch, sourceId, written, path);
    return outcome;
}

// Decodes into a new file beside the coded one and renames it over the coded one once it is
// complete and on the disk: the name never holds a half-decoded file, and a second run over
// the finished file decodes it again only if asked again.
CodingResult DecodeInPlace(const std::string& path, const KeyMaterial& material,
                           const Reporter& report, const CodingOptions& options) {
    InputFile file;
    if (!file.Open(path, false))
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    if (!TryLockExclusive(file.Handle())) {
        if (errno == EWOULDBLOCK)
            return report.Fail(FailureKind::InUse, kInUseText, path);
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    }
    // Replace the file itself, never a link to it; and only if the name still leads to the
    // file locked here, which another run may have replaced in the meantime.
    const auto id = IdOf(file.Handle());
    const std::optional<std::string> resolved = ResolvedPathOf(file.Handle(), path);
    if (!resolved)
        return report.Fail(FailureKind::Open, kOpenFailedText, path, errno);
    const std::string& target = *resolved;
    const OutputInspection existing = InspectOutput(target);
    if (!id || existing.id != id)
        return report.Fail(FailureKind::InUse, kInUseText, path);
    if (const auto refused = CheckSource(options.batch, id, path, true, report))
        return *refused;
    // The same rule as for replacing a copy: a file marked read-only, or one this process may
    // not write, or another user's in a shared folder, is left alone.
    if (existing.refusal != 0 || !existing.replaced)
        return report.Fail(FailureKind::Open, kOpenFailedText, path,
                           existing.refusal != 0 ? existing.refusal : kNotRegularFile);
    const int64_t length = file.LengthAtStart();
    if (length == 0) {
        NoteDone(options.batch, id, id, path);
        return CodingResult::Done;
    }
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});
    PendingOutput output;
    bool folderRefused = false;
    if (!CreateOutput(output, target, existing, &folderRefused)) {
        return FailCreate(report, {.message = kOpenFailedText, .path = path}, folderRefused,
                          FolderOf(target));
    }

    const OutputTexts texts{.readPath = path,
                            .writeText = kDecodeWriteFailedText,
                            .writePath = path,
                            .outputPath = path,
                            .createKind = FailureKind::Write,
                            .createCaption = {},
                            .createText = kDecodeWriteFailedText,
                            .note = kOriginalKeptNote};
    const CommitPlan plan{
        .replace = true, .flush = true, .skipEmpty = false, .like = &*existing.replaced};
    std::optional<FileId> written;
    const CodingResult outcome =
        CodeIntoOutput(CodingDirection::Decode, material, file, pipeline, output, plan, texts,
                       report, options.progress, &written);
    // The member now has the new inode, by which a second mention finds it. The old one is
    // free for a later file to take, unless another name (a hard link) keeps it: then that
    // name is still this member, already coded.
    if (outcome == CodingResult::Done) {
        NoteDone(options.batch, written, written, path);
        if (existing.replaced->st_nlink > 1)
            NoteDone(options.batch, id, std::nullopt, path);
    }
    return outcome;
}

}  // namespace

CodingResult DecodeFile(const std::string& path, std::string& password, Notifier& notifier,
                        const CodingOptions& options) {
    const SecretHeld secret;
    const KeyMaterial material{password};
    const Reporter report{notifier, kDecodeFileCaption};
    if (!DecodesInPlace(path))
        return DecodeCopy(path, DecodedPath(path), material, report, options);
    if (!options.allowInPlace)
        return report.Fail(FailureKind::NotInPlace, kNotInPlaceText, path);
    return DecodeInPlace(path, material, report, options);
}

}  // namespace kestrin
