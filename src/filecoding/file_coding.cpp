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
#include "platform/files.h"
#include "platform/process.h"

namespace kestrin {

namespace {

constexpr std::string_view kCopyPrefix = "crcopy_";

// Reports the failures of one operation on `path`, which writes `output`.
class Reporter {
public:
    Reporter(Notifier& notifier, CodingOperation operation, std::string_view path,
             std::string_view output)
        : m_notifier(notifier), m_operation(operation), m_path(path), m_output(output) {}

    // A failure about `file` (the path, the output, a folder; nothing for memory).
    CodingResult Fail(FailureKind kind, std::string_view file, int error = 0,
                      std::string_view other = {}) const {
        m_notifier.failure({.kind = kind,
                            .operation = m_operation,
                            .path = m_path,
                            .output = m_output,
                            .other = other,
                            .file = file,
                            .error = error});
        return CodingResult::Failed;
    }
    CodingResult FailPath(FailureKind kind, int error = 0) const {
        return Fail(kind, m_path, error);
    }
    CodingResult FailOutput(FailureKind kind, int error = 0) const {
        return Fail(kind, m_output, error);
    }

private:
    Notifier& m_notifier;
    CodingOperation m_operation;
    std::string_view m_path;
    std::string_view m_output;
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
    if (const auto first = batch->CodedAs(*id))
        return report.Fail(FailureKind::SameFile, path, 0, *first);
    if (const auto source = rewrites ? batch->WrittenFrom(*id) : std::nullopt)
        return report.Fail(FailureKind::BatchOutput, path, 0, *source);
    return std::nullopt;
}

// The refusal, if any, of writing `outputPath`, which `what` describes: it names an output of
// the batch, or a file the options keep.
std::optional<CodingResult> RefuseOutput(const CodingOptions& options,
                                         const std::string& outputPath,
                                         const OutputInspection& what, const Reporter& report) {
    const auto id = options.batch != nullptr ? what.id : std::nullopt;
    if (const auto source = id ? options.batch->WrittenFrom(*id) : std::nullopt)
        return report.Fail(FailureKind::BatchOutput, outputPath, 0, *source);
    if (what.exists && !options.replaceExisting)
        return report.Fail(FailureKind::OutputExists, outputPath);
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

// What the commit of an output does.
struct CommitPlan {
    bool replace = false;               // the output may replace a file at its name
    bool flush = false;                 // the output is on the disk before it takes the name
    bool skipEmpty = false;             // nothing read and nothing at the name: no output is made
    const struct stat* like = nullptr;  // the replaced file, whose mode and owner it takes
    bool replacesSource = false;        // the output is the source decoded in place
};

// Codes all of `source` into `output` through `pipeline` and, when the source did not change
// meanwhile and no stop was asked, gives the output its name as `plan` says. Once the commit
// has begun a stop no longer counts: the file is finished. `*written` receives the output's
// identity when it is done.
CodingResult CodeIntoOutput(CodingDirection direction, const KeyMaterial& material,
                            InputFile& source, ChunkPipeline& pipeline, PendingOutput& output,
                            const CommitPlan& plan, const Reporter& report, Progress* progress,
                            std::optional<FileId>* written) {
    Transfer transfer(source, progress);
    PipelineResult result{};
    const CodingResult outcome =
        transfer.Run(pipeline, direction, material, output.Output(), &result);
    if (outcome == CodingResult::Stopped)
        return outcome;
    if (result == PipelineResult::ReadFailed)
        return report.FailPath(FailureKind::Read, transfer.ReadError());
    if (result == PipelineResult::WriteFailed)
        return report.FailOutput(FailureKind::Write, transfer.WriteError());
    // A file that changed while it was read gives no output: what was read is of no moment.
    if (const auto change = source.CheckUnchanged(transfer.BytesRead()))
        return report.FailPath(FailureKind::Read, *change);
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
            return report.FailOutput(FailureKind::Write, errno);
        case PendingOutput::CommitResult::Exists:
            return report.FailOutput(FailureKind::OutputExists);
        case PendingOutput::CommitResult::RenameFailed:
            break;
    }
    // A copy that cannot take its name was not made; a file decoded in place that cannot take
    // its own name back was not written.
    return report.FailOutput(plan.replacesSource ? FailureKind::Write : FailureKind::Create, errno);
}

// Makes the output for `outputPath`, as `what` found it: it needs a name part, and a file it
// replaces must allow it. The failure, if any, is about the output, or about its folder where
// the folder refused the new file.
std::optional<CodingResult> CreateOutput(PendingOutput& output, const std::string& outputPath,
                                         const OutputInspection& what, const Reporter& report) {
    if (NamePart(outputPath).empty() || what.directory)
        return report.FailOutput(FailureKind::Create, EISDIR);
    if (what.refusal != 0)
        return report.FailOutput(FailureKind::Create, what.refusal);
    if (output.Create(outputPath))
        return std::nullopt;
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS)
        return report.Fail(FailureKind::Create, FolderOf(outputPath), error);
    return report.FailOutput(FailureKind::Create, error);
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
    const std::string copyPath = CodedCopyPath(path);
    const Reporter report{notifier, CodingOperation::Encode, path, copyPath};

    InputFile source;
    if (!source.Open(path, true))
        return report.FailPath(FailureKind::Open, errno);
    const int64_t length = source.LengthAtStart();
    const auto sourceId = IdOf(source.Handle());
    if (const auto refused = CheckSource(options.batch, sourceId, path, false, report))
        return *refused;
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
        return report.Fail(FailureKind::Memory, {});
    PendingOutput copy;
    if (const auto failed = CreateOutput(copy, copyPath, existing, report))
        return *failed;

    const CommitPlan plan{.replace = options.replaceExisting,
                          .flush = existing.exists,
                          .skipEmpty = !existing.exists,
                          .like = existing.replaced ? &*existing.replaced : nullptr};
    std::optional<FileId> written;
    const CodingResult outcome = CodeIntoOutput(CodingDirection::Encode, material, source, pipeline,
                                                copy, plan, report, options.progress, &written);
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
        return report.FailPath(FailureKind::Open, errno);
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
    if (const auto failed = CreateOutput(output, outputPath, existing, report))
        return *failed;
    const int64_t length = source.LengthAtStart();
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return report.Fail(FailureKind::Memory, {});

    const CommitPlan plan{.replace = options.replaceExisting,
                          .flush = existing.exists,
                          .skipEmpty = false,
                          .like = existing.replaced ? &*existing.replaced : nullptr};
    std::optional<FileId> written;
    const CodingResult outcome = CodeIntoOutput(CodingDirection::Decode, material, source, pipeline,
                                                output, plan, report, options.progress, &written);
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
        return report.FailPath(FailureKind::Open, errno);
    if (!TryLockExclusive(file.Handle())) {
        if (errno == EWOULDBLOCK)
            return report.FailPath(FailureKind::InUse);
        return report.FailPath(FailureKind::Open, errno);
    }
    // Replace the file itself, never a link to it; and only if the name still leads to the
    // file locked here, which another run may have replaced in the meantime.
    const auto id = IdOf(file.Handle());
    const std::optional<std::string> resolved = ResolvedPathOf(file.Handle(), path);
    if (!resolved)
        return report.FailPath(FailureKind::Open, errno);
    const std::string& target = *resolved;
    const OutputInspection existing = InspectOutput(target);
    if (!id || existing.id != id)
        return report.FailPath(FailureKind::InUse);
    if (const auto refused = CheckSource(options.batch, id, path, true, report))
        return *refused;
    // The same rule as for replacing a copy: a file marked read-only, or one this process may
    // not write, or another user's in a shared folder, is left alone.
    if (existing.refusal != 0 || !existing.replaced)
        return report.FailPath(FailureKind::Open,
                               existing.refusal != 0 ? existing.refusal : kNotRegularFile);
    const int64_t length = file.LengthAtStart();
    if (length == 0) {
        NoteDone(options.batch, id, id, path);
        return CodingResult::Done;
    }
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return report.Fail(FailureKind::Memory, {});
    PendingOutput output;
    if (const auto failed = CreateOutput(output, target, existing, report))
        return *failed;

    const CommitPlan plan{.replace = true,
                          .flush = true,
                          .skipEmpty = false,
                          .like = &*existing.replaced,
                          .replacesSource = true};
    std::optional<FileId> written;
    const CodingResult outcome = CodeIntoOutput(CodingDirection::Decode, material, file, pipeline,
                                                output, plan, report, options.progress, &written);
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
    if (!DecodesInPlace(path)) {
        const std::string outputPath = DecodedPath(path);
        const Reporter report{notifier, CodingOperation::Decode, path, outputPath};
        return DecodeCopy(path, outputPath, material, report, options);
    }
    const Reporter report{notifier, CodingOperation::DecodeInPlace, path, path};
    if (!options.allowInPlace)
        return report.FailPath(FailureKind::NotInPlace);
    return DecodeInPlace(path, material, report, options);
}

}  // namespace kestrin
