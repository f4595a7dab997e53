/*
 * Folds case and trims text byte by byte, without consulting the locale. The string versions of
 * the ASCII folds copy their input and convert the copy, while the byte folds can also map
 * Windows-1252 letters. Trimming takes the characters to strip from the caller.
 */
#include "tablestore/text/Text.h"

namespace cofferly::text {

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = upperAscii(c);
    return r;
}

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = lowerAscii(c);
    return r;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Equal sizes are needed before the loop, which indexes b by a's length.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i]))
            return false;
    return true;
}

unsigned char upperByte(unsigned char c, bool windows1252) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (windows1252) {
        // à..þ except ÷; then the letters outside that run.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            return static_cast<unsigned char>(c - 32);
        switch (c) {
        case 0x9A:
            return 0x8A;
        case 0x9C:
            return 0x8C;
        case 0x9E:
            return 0x8E;
        // ÿ needs its own case: subtracting 32 would give 0xDF, which is ß, instead of Ÿ at 0x9F.
        case 0xFF:
            return 0x9F;
        default:
            break;
        }
    }
    return c;
}

unsigned char lowerByte(unsigned char c, bool windows1252) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (windows1252) {
        // À..Þ except ×; then the letters outside that run.
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            return static_cast<unsigned char>(c + 32);
        switch (c) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            break;
        }
    }
    return c;
}

// The result points into s, so it is valid only while those characters live; it is empty when s
// holds nothing outside set.
std::string_view trimView(std::string_view s, std::string_view set) {
    const auto b = s.find_first_not_of(set);
    if (b == std::string_view::npos)
        return {};
    // For "  ab " with a space as set, b is 2 and the last kept index 3, giving length 2.
    return s.substr(b, s.find_last_not_of(set) - b + 1);
}

std::string trim(std::string_view s, std::string_view set) {
    return std::string(trimView(s, set));
}

std::string trimLeft(std::string_view s, std::string_view set) {
    const auto b = s.find_first_not_of(set);
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string trimRight(std::string_view s, std::string_view set) {
    const auto e = s.find_last_not_of(set);
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

} // namespace cofferly::text
