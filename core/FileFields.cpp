// SPDX-License-Identifier: MIT
#include "core/FileFields.h"

namespace zembrot {

namespace {

bool IsSeparator(char c, PathStyle style) {
    return style == PathStyle::Dos ? (c == ':' || c == '\\') : c == '/';
}

// The length of the directory part: up to and including the last separator.
std::size_t DirectoryLength(std::string_view name, PathStyle style) {
    if (style == PathStyle::Posix) {
        const std::size_t slash = name.rfind('/');
        return slash == std::string_view::npos ? 0 : slash + 1;
    }
    for (std::size_t p = name.size(); p > 0; --p) {
        if (IsSeparator(name[p - 1], style))
            return p;
    }
    return 0;
}

// The offset of the extension's dot, or npos; dirLength is the name's
// DirectoryLength. POSIX names keep their leading dots in the name (".bashrc"
// has no extension).
std::size_t ExtensionDot(std::string_view name, PathStyle style, std::size_t dirLength) {
    std::size_t first = dirLength;
    if (style == PathStyle::Posix) {
        while (first < name.size() && name[first] == '.')
            ++first;
    }
    // Behind the last separator, the last dot is the extension's.
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot >= first ? dot : std::string_view::npos;
}

// The first `count` characters of text, never splitting a UTF-8 sequence.
std::string_view FirstChars(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (; count > 0 && end < text.size(); --count)
        end += Utf8CharLength(text.substr(end));
    return text.substr(0, end);
}

} // namespace

std::size_t Utf8CharLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 1;
    }
    if (text.size() < length)
        return 1;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 1;
    }
    return length;
}

std::string_view DirectoryPart(std::string_view name, PathStyle style) {
    return name.substr(0, DirectoryLength(name, style));
}

std::string_view NamePart(std::string_view name, PathStyle style) {
    return name.substr(DirectoryLength(name, style));
}

std::string_view ExtensionPart(std::string_view name, PathStyle style) {
    const std::size_t dot = ExtensionDot(name, style, DirectoryLength(name, style));
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

FileFields DeriveFileFields(std::string_view fullName, PathStyle style) {
    FileFields fields;
    fields[Field::FullName] = fullName;

    const std::size_t dirLength = DirectoryLength(fullName, style);
    const std::string_view directory = fullName.substr(0, dirLength);
    const std::string_view namePart = fullName.substr(dirLength);
    const std::size_t dot = ExtensionDot(fullName, style, dirLength);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : fullName.substr(dot + 1);

    if (style == PathStyle::Dos) {
        fields[Field::Drive] = FirstChars(fullName, 1);
        // Drop the drive letter and colon in front and the separator at the end.
        const std::size_t front = FirstChars(directory, 2).size();
        if (directory.size() > front + 1)
            fields[Field::Path] = directory.substr(front, directory.size() - front - 1);
        fields[Field::Extension] = FirstChars(extension, 3);
        fields[Field::FileName] = namePart.substr(0, namePart.find('.'));
        // The extension's dot as "$5" finds it, without its cut.
        fields[Field::Stem] =
            dot == std::string_view::npos ? namePart : namePart.substr(0, dot - dirLength);
    } else {
        if (dirLength > 0)
            fields[Field::Path] = directory.substr(0, dirLength - 1);
        fields[Field::Extension] = extension;
        std::size_t lead = 0;
        while (lead < namePart.size() && namePart[lead] == '.')
            ++lead;
        const std::size_t firstDot = namePart.find('.', lead);
        fields[Field::FileName] = namePart.substr(0, firstDot);
        // Leading dots belong to the name here too (".bashrc").
        fields[Field::Stem] =
            dot == std::string_view::npos ? namePart : namePart.substr(0, dot - dirLength);
    }
    fields[Field::BaseName] = namePart;
    return fields;
}

FileNumbering::FileNumbering(std::size_t count) {
    for (std::size_t rest = count / 10; rest > 0; rest /= 10)
        ++m_width;
}

std::string_view FileNumbering::text(std::size_t number) {
    std::size_t at = m_digits.size();
    do {
        m_digits[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (m_digits.size() - at < m_width)
        m_digits[--at] = '0';
    return std::string_view(m_digits.data() + at, m_digits.size() - at);
}

} // namespace zembrot
