#include "filecoding/file_coding.h"

#include <cerrno>
#include <cstdint>

#include "cipher/key_material.h"
#include "filecoding/chunk_pipeline.h"
#include "filecoding/commands.h"
#include "platform/files.h"

namespace kestrin {

namespace {

constexpr std::string_view kCopyPrefix = "crcopy_";

// Reports failures of one operation under one caption; each call returns false, the result
// of a failed operation.
class Reporter {
public:
    Reporter(Notifier& notifier, std::string_view caption)
        : m_notifier(notifier), m_caption(caption) {}

    bool Fail(FailureKind kind, std::string_view message, std::string_view path,
              std::string_view caption = {}) const {
        m_notifier.failure(Failure{kind, caption.empty() ? m_caption : caption, message, path});
        return false;
    }

private:
    Notifier& m_notifier;
    std::string_view m_caption;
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

// How coding into a new output words each failure once the output exists.
struct OutputTexts {
    std::string_view readPath;   // the file that a failed read names
    std::string_view writeText;  // the text and the file that a failed write names
    std::string_view writePath;
    std::string_view outputPath;
    std::string_view createCaption;  // and text, for an output that cannot be put in place
    std::string_view createText;
};

// Codes all of `source` into `output` through `pipeline`, then renames the output into place.
bool CodeIntoOutput(CodingDirection direction, const KeyMaterial& material, const File& source,
                    ChunkPipeline& pipeline, PendingOutput& output, bool replace,
                    const OutputTexts& texts, const Reporter& report) {
    switch (pipeline.Run(direction, material.key, material.startVector, ReadFrom(source),
                         AppendTo(output.Output()))) {
        case PipelineResult::ReadFailed:
            return report.Fail(FailureKind::Read, kReadFailedText, texts.readPath);
        case PipelineResult::WriteFailed:
            return report.Fail(FailureKind::Write, texts.writeText, texts.writePath);
        case PipelineResult::Done:
            break;
    }
    switch (output.Commit(replace)) {
        case PendingOutput::CommitResult::Done:
            return true;
        case PendingOutput::CommitResult::WriteFailed:
            return report.Fail(FailureKind::Write, texts.writeText, texts.writePath);
        case PendingOutput::CommitResult::Exists:
            return report.Fail(FailureKind::OutputExists, kOutputExistsText, texts.outputPath);
        case PendingOutput::CommitResult::RenameFailed:
            break;
    }
    return report.Fail(FailureKind::Create, texts.createText, texts.outputPath,
                       texts.createCaption);
}

// Whether a temporary for `outputPath` can be made at all: it needs a name part.
bool CreateOutput(PendingOutput& output, const std::string& outputPath) {
    return !NamePart(outputPath).empty() && output.Create(outputPath);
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
    const Reporter report{notifier, kEncodeFileCaption};

    const File source = OpenRegularFile(path, OpenMode::Read);
    if (!source.IsOpen())
        return report.Fail(FailureKind::Open, kOpenFailedText, path);
    const int64_t length = FileLength(source);
    if (length < 0)
        return report.Fail(FailureKind::Length, kEncodeLengthFailedText, path);
    if (length == 0)
        return true;
    std::string copyPath{kCopyPrefix};
    copyPath += NamePart(path);
    if (!options.replaceExisting && PathExists(copyPath))
        return report.Fail(FailureKind::OutputExists, kOutputExistsText, copyPath);
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Encode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});
    PendingOutput copy;
    if (!CreateOutput(copy, copyPath))
        return report.Fail(FailureKind::Create, kCreateFailedText, copyPath);

    const OutputTexts texts{path, kEncodeWriteFailedText, path, copyPath, kEncodeFileCaption,
                            kCreateFailedText};
    return CodeIntoOutput(CodingDirection::Encode, material, source, pipeline, copy,
                          options.replaceExisting, texts, report);
}

namespace {

bool DecodeCopy(const std::string& path, const std::string& outputPath, const KeyMaterial& material,
                const Reporter& report, const CodingOptions& options) {
    const File source = OpenRegularFile(path, OpenMode::Read);
    if (!source.IsOpen())
        return report.Fail(FailureKind::Open, kOpenFailedText, path);
    if (!options.replaceExisting && PathExists(outputPath))
        return report.Fail(FailureKind::OutputExists, kOutputExistsText, outputPath);
    PendingOutput output;
    if (!CreateOutput(output, outputPath))
        return report.Fail(FailureKind::Create, kOpenFailedText, outputPath, kDecodeCreateCaption);
    const int64_t length = FileLength(source);
    if (length < 0)
        return report.Fail(FailureKind::Length, kDecodeLengthFailedText, path);
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});

    const OutputTexts texts{path,       kDecodeWriteFailedText, outputPath,
                            outputPath, kDecodeCreateCaption,   kOpenFailedText};
    return CodeIntoOutput(CodingDirection::Decode, material, source, pipeline, output,
                          options.replaceExisting, texts, report);
}

bool DecodeInPlace(const std::string& path, const KeyMaterial& material, const Reporter& report) {
    const File file = OpenRegularFile(path, OpenMode::ReadWrite);
    if (!file.IsOpen())
        return report.Fail(FailureKind::Open, kOpenFailedText, path);
    const int64_t length = FileLength(file);
    if (length < 0)
        return report.Fail(FailureKind::Length, kDecodeLengthFailedText, path);
    if (length == 0)
        return true;
    ChunkPipeline pipeline;
    if (!pipeline.Allocate(length, ChunkPipeline::PlanFor(length, CodingDirection::Decode)))
        return report.Fail(FailureKind::Memory, kNoMemoryText, {});

    // Reads run ahead of the writes; each decoded batch goes back over its own coded bytes.
    const ChunkPipeline::Writer writeBack = [&file](int64_t offset, const uint8_t* buffer,
                                                    std::size_t size) {
        return WriteFullAt(file, buffer, size, offset) == size;
    };
    switch (pipeline.Run(CodingDirection::Decode, material.key, material.startVector,
                         ReadFrom(file), writeBack)) {
        case PipelineResult::ReadFailed:
            return report.Fail(FailureKind::Read, kReadFailedText, path);
        case PipelineResult::WriteFailed:
            return report.Fail(FailureKind::Write, kDecodeWriteFailedText, path);
        case PipelineResult::Done:
            break;
    }
    return true;
}

}  // namespace

bool DecodeFile(const std::string& path, std::string& password, Notifier& notifier,
                const CodingOptions& options) {
    const KeyMaterial material{password};
    const Reporter report{notifier, kDecodeFileCaption};
    const std::string_view name = NamePart(path);
    if (HasCopyPrefix(name)) {
        std::string outputPath = path.substr(0, path.size() - name.size());
        outputPath += name.substr(kCopyPrefix.size());
        return DecodeCopy(path, outputPath, material, report, options);
    }
    if (!options.allowInPlace)
        return report.Fail(FailureKind::NotInPlace, kNotInPlaceText, path);
    return DecodeInPlace(path, material, report);
}

}  // namespace kestrin
