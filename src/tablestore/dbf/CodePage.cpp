/*
 * Converts table text between a single-byte code page and UTF-8. The constructor fills a forward
 * table and a reverse map, which toUtf8 and fromUtf8 then consult character by character; values
 * below 0x80 bypass both and pass through as ASCII. The two free functions do the UTF-8 encoding
 * and decoding.
 */
#include "tablestore/dbf/CodePage.h"

namespace cofferly::tablestore {

CodePage::CodePage(int number, const char16_t (&upper)[128]) : m_number(number) {
    for (int i = 0; i < 128; ++i) {
        m_upper[static_cast<std::size_t>(i)] = upper[i];
        // emplace keeps the first entry, so when two bytes map to the same character, fromUtf8
        // writes the lower byte.
        m_reverse.emplace(upper[i], static_cast<std::uint8_t>(0x80 + i));
    }
}

std::string CodePage::toUtf8(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else
            appendUtf8(out, m_upper[b - 0x80]);
    }
    return out;
}

std::string CodePage::fromUtf8(std::string_view utf8) const {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // nextUtf8 moves pos by at least one byte, so the loop ends even on malformed input.
        char32_t cp = nextUtf8(utf8, pos);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        auto it = m_reverse.find(cp);
        out.push_back(it == m_reverse.end() ? '?' : static_cast<char>(it->second));
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char32_t nextUtf8(std::string_view s, std::size_t& pos) {
    auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    // The top bits of the lead byte give the number of continuation bytes: 110 means 1, 1110 means
    // 2, 11110 means 3. Other bytes, stray continuation bytes included, give 0 and are refused
    // below.
    std::size_t extra = (b0 >> 5) == 6 ? 1 : (b0 >> 4) == 14 ? 2 : (b0 >> 3) == 30 ? 3 : 0;
    if (extra == 0 || pos + extra >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    // For E2 82 AC the mask is 0x0F, and the parts 0x2, 0x02 and 0x2C join to U+20AC.
    char32_t cp = b0 & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

} // namespace cofferly::tablestore
