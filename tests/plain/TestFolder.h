// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace plain {

// Paths as the program's names are: UTF-8 text (on Windows the library
// speaks UTF-16 to the system, as the program's platform layer does).
inline std::filesystem::path PathOf(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A folder of the test's own under the system's temporary folder, removed
// with everything in it when the test ends. The standard library makes and
// reads the files, so that the program's own file code is checked against
// another's.
class TestFolder final {
public:
    TestFolder() {
        static unsigned counter = 0;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            m_path = base / ("zembrot-test-" + std::to_string(ProcessNumber()) + "-" +
                             std::to_string(++counter));
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The name of an entry of the folder, as the program takes names.
    std::string name(std::string_view entry) const { return Utf8(m_path / PathOf(entry)); }

private:
    static unsigned long ProcessNumber();
    std::filesystem::path m_path;
};

inline bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace plain
