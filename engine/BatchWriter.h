#pragma once

#include "engine/BatchOutput.h"
#include "engine/PathStyle.h"
#include "engine/ScriptTemplate.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zembrot {

// Writes the batch lines of one file after another: the script's expansion for
// each name.
class BatchExpander final {
public:
    BatchExpander(std::string_view script, PathStyle style);
    BatchExpander(const BatchExpander&) = delete;
    BatchExpander& operator=(const BatchExpander&) = delete;

    // Appends the lines for one file.
    void expand(std::string_view fullName, BatchOutput& out);

private:
    ScriptTemplate m_template;
};

// A batch file being written: created anew by the constructor, then one file's
// lines per add(), then close(). Each throws Error with the input/output text;
// the file may then hold part of the output.
class BatchFileWriter final {
public:
    BatchFileWriter(const std::string& path, std::string_view script, PathStyle style);
    ~BatchFileWriter();
    BatchFileWriter(const BatchFileWriter&) = delete;
    BatchFileWriter& operator=(const BatchFileWriter&) = delete;

    void add(std::string_view fullName) { m_expander.expand(fullName, *m_out); }
    // Writes out what is buffered and closes the file, checking both.
    void close();

private:
    std::string m_path;
    BatchExpander m_expander;
    int m_fd;
    std::unique_ptr<BatchOutput> m_out;
};

// The name of entry i of a run; the view stays valid until the next call.
using NameAt = std::function<std::string_view(std::size_t)>;

// Creates the batch file at path anew and writes the lines for names 0 ..
// count - 1 into it. Throws Error with the input/output text on a failure to
// create, write or close the file, which may then hold part of the output.
void WriteBatchFile(const std::string& path, std::string_view script, std::size_t count,
                    const NameAt& nameAt, PathStyle style);

} // namespace zembrot
