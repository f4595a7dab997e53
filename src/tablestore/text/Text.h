#pragma once
// Letter case and blank trimming, decided once for every layer.
//
// The tables hold code-page bytes (see dbf/CodePage.h); the layers above hold
// the same text as UTF-8. Which rule applies where:
//
// - Names the system matches by itself (table names and aliases, field and
//   tag names, file names, variable names, option words, program names, keys
//   built from codes) fold ASCII only: `upperAscii`, `lowerAscii`,
//   `equalsNoCase`. Bytes from 0x80 up are left as they are, so a UTF-8
//   sequence is never split or changed. This is also what the C library's
//   toupper does in the "C" and UTF-8 locales the programs run in.
// - Index keys and the expression functions UPPER()/LOWER() work on the
//   table's own bytes: `upperByte`/`lowerByte` fold ASCII, and with
//   Windows 1252 also its accented letters, as the other programs do.
// - User text shown on screens (category codes typed by the user, captions)
//   is UTF-8 and folds Unicode-aware; that needs Qt, so it lives one layer
//   up in runtime/forms/TableUse.h (`upper`).
//
// Trimming removes a set of characters from the ends. Field texts are padded
// with blanks, so `kBlank` is the default; other sets are named below and are
// chosen where text comes from the user, the host or a settings file.

#include <string>
#include <string_view>

namespace cofferly::text {

inline constexpr std::string_view kBlank = " ";
// Blanks and NUL bytes: the padding of index keys and of memory work tables.
inline constexpr std::string_view kBlankOrNul{" \0", 2};
inline constexpr std::string_view kBlankOrTab = " \t";
inline constexpr std::string_view kBlankOrLineEnd = " \t\r\n";
// What std::isspace accepts in the "C" locale.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

inline char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
// Equal when folded with `upperAscii`.
bool equalsNoCase(std::string_view a, std::string_view b);

// One code-page byte in upper or lower case: ASCII always; with `windows1252`
// also the accented letters of Windows 1252.
unsigned char upperByte(unsigned char c, bool windows1252);
unsigned char lowerByte(unsigned char c, bool windows1252);

// `s` without the characters of `set` at both ends, at the start, or at the
// end.
std::string_view trimView(std::string_view s, std::string_view set = kBlank);
std::string trim(std::string_view s, std::string_view set = kBlank);
std::string trimLeft(std::string_view s, std::string_view set = kBlank);
std::string trimRight(std::string_view s, std::string_view set = kBlank);

} // namespace cofferly::text
