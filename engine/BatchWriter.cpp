#include "engine/BatchWriter.h"
#include "engine/ErrorTexts.h"
#include "platform/Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace zembrot {

BatchExpander::BatchExpander(std::string_view script, PathStyle style)
    : m_template(script, style) {}

void BatchExpander::expand(std::string_view fullName, BatchOutput& out) {
    const FileFields fields = m_template.fieldsOf(fullName);
    const TemplateVariant& variant = m_template.variantFor(fields);
    const std::size_t size = variant.size(fields);
    if (char* const start = out.reserve(size)) {
        variant.write(fields, start);
        out.commit(size);
        return;
    }
    // Larger than the buffer: piece by piece.
    variant.forEachPiece(fields, [&out](const ExpansionPiece& piece) { out.append(piece.bytes); });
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
