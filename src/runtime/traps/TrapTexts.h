#pragma once
// Texts that the error traps build: the explanation lines by error number,
// the right-aligned error number, and the character cuts of the error file.

#include <string>
#include <string_view>

namespace cofferly::runtime {

// Explanation line of a code in the table that menuertrap, errtrap and
// errtrapb share; empty text for any other code.
std::string explanationLine(int code);
// "Error Number " and the code right-aligned in ten characters.
std::string errorNumberText(int code);
// The detail of menuertrap and errtrap: a line break and the explanation
// (when the code has one), then a line break and errorNumberText().
std::string trapDetail(int code);
// The first `n` characters (not bytes) of UTF-8 text.
std::string firstChars(std::string_view text, std::size_t n);

} // namespace cofferly::runtime
