#pragma once
// Single-byte code pages of table character data. Tables keep their bytes in
// the code page their header marks (offset 29); the API speaks UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cofferly::tablestore {

class CodePage {
public:
    CodePage(int number, const char16_t (&upper)[128]);

    // The code page of a header mark; unmarked tables and marks without a
    // table of ours read as 1252.
    static const CodePage* forMark(std::uint8_t mark);
    // The header mark that names a code page number; 0 when we know none.
    static std::uint8_t markFor(int number);

    int number() const { return m_number; }
    std::string toUtf8(std::string_view bytes) const;
    // Characters the code page cannot hold become '?'.
    std::string fromUtf8(std::string_view utf8) const;

private:
    int m_number;
    std::array<char16_t, 128> m_upper{};
    std::unordered_map<char32_t, std::uint8_t> m_reverse;
};

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t cp);
// Reads one code point from UTF-8 at pos (advancing it); malformed input
// yields U+FFFD and moves by one byte.
char32_t nextUtf8(std::string_view s, std::size_t& pos);

} // namespace cofferly::tablestore
