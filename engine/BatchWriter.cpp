#include "engine/BatchWriter.h"
#include "engine/ErrorTexts.h"
#include "engine/ScriptExpansion.h"
#include "engine/TokenPasses.h"
#include "platform/Error.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace zembrot {

namespace {

// memcpy for the short pieces of a batch line without a call for each.
inline void CopyBytes(char* to, const char* from, std::size_t size) {
    if (size >= 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else {
        for (std::size_t i = 0; i < size; ++i)
            to[i] = from[i];
    }
}

// Every line of a file's expansion is written with its CR LF: only a last line
// without one needs it added, and an empty expansion has no lines.
void FinishFile(BatchOutput& out, std::size_t before) {
    const std::size_t size = out.written() - before;
    if (size == 0)
        return;
    if (size >= 2 && out.byteFromEnd(2) == '\r' && out.byteFromEnd(1) == '\n')
        return;
    out.append("\r\n");
}

} // namespace

BatchExpander::BatchExpander(std::string_view script, PathStyle style)
    : m_template(script)
    , m_style(style) {}

void BatchExpander::expand(std::string_view fullName, BatchOutput& out, bool allowDirect) {
    const FieldViews fields = DeriveFieldViews(fullName, m_style);

    if (allowDirect && m_template.expandsDirectly(fields)) {
        const std::string_view values[6] = {{},          fields.fullName, fields.drive,
                                            fields.path, fields.fileName, fields.extension};
        // The common case: the whole expansion straight into the buffer.
        if (char* const start = out.reserve(m_template.directSize(fields) + 2)) {
            char* end = start;
            for (const ScriptTemplate::Piece& piece : m_template.pieces()) {
                const std::string_view bytes =
                    piece.field == 0 ? ScriptTemplate::literal(piece) : values[piece.field];
                CopyBytes(end, bytes.data(), bytes.size());
                end += bytes.size();
            }
            if (end != start && !(end - start >= 2 && end[-2] == '\r' && end[-1] == '\n')) {
                end[0] = '\r';
                end[1] = '\n';
                end += 2;
            }
            out.commit(static_cast<std::size_t>(end - start));
            return;
        }
        // Larger than the buffer: piece by piece.
        const std::size_t before = out.written();
        for (const ScriptTemplate::Piece& piece : m_template.pieces())
            out.append(piece.field == 0 ? ScriptTemplate::literal(piece) : values[piece.field]);
        FinishFile(out, before);
        return;
    }

    const std::size_t before = out.written();
    const std::array<std::string_view, kPassCount> values = {fields.fullName,  fields.drive,
                                                             fields.path,      fields.fileName,
                                                             fields.extension, kVersionText};
    m_work.assign(m_template.script());
    for (std::size_t pass = 0; pass < kPassCount; ++pass) {
        ReplaceAllInto(m_work, kPassTokens[pass], values[pass], m_next);
        m_work.swap(m_next);
    }
    out.append(m_work);
    FinishFile(out, before);
}

BatchFileWriter::BatchFileWriter(const std::string& path, std::string_view script, PathStyle style)
    : m_path(path)
    , m_expander(script, style)
    , m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (m_fd < 0)
        throw Error(IoErrorText(errno, path));
    m_out = std::make_unique<BatchOutput>(m_fd, path);
}

BatchFileWriter::~BatchFileWriter() {
    if (m_fd >= 0)
        ::close(m_fd); // after a failure; the error is already on its way
}

void BatchFileWriter::close() {
    m_out->flush();
    // close() reports errors that a delayed write met (NFS, quotas).
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        throw Error(IoErrorText(errno, m_path));
}

void WriteBatchFile(const std::string& path, std::string_view script, std::size_t count,
                    const NameAt& nameAt, PathStyle style) {
    BatchFileWriter writer(path, script, style);
    for (std::size_t i = 0; i < count; ++i)
        writer.add(nameAt(i));
    writer.close();
}

} // namespace zembrot
