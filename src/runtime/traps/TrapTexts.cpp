/*
 * Turns numeric error codes into the lines an error box shows, and cuts UTF-8 text without
 * splitting a character. trapDetail() takes the explanation from explanationLine() and adds the
 * number line in either case. The functions keep no state.
 */
#include "runtime/traps/TrapTexts.h"
#include "tablestore/ErrorNumbers.h"

#include <cstdio>

namespace cofferly::runtime {

std::string explanationLine(int code) {
    switch (code) {
    case err::kFileNotFound:
        return "File does not exist";
    case err::kIndexProblem:
        return "Problem with Index. Err No 5";
    case err::kAliasNotFound:
        return "Alias not found.";
    case err::kNotATable:
        return "Not a table/DBF";
    case err::kIndexMismatch19:
        return "Index file does not match table";
    case err::kNoOrder:
        return "Table is not ordered (cdx is missing)";
    case err::kMemoInvalid:
        return "Memo file is missing/invalid";
    case err::kIndexMismatch:
        return "Index does not match table.";
    case err::kIoFailure:
        return "I/O failure. Check if CD is inserted";
    case err::kNoStructuralIndex:
        return "Structural CDX file not found";
    default:
        return {};
    }
}

std::string errorNumberText(int code) {
    char buf[32];
    // Pads on the left: code 5 becomes nine blanks and the 5.
    std::snprintf(buf, sizeof buf, "%10d", code);
    return std::string("Error Number ") + buf;
}

std::string trapDetail(int code) {
    std::string d;
    const std::string expl = explanationLine(code);
    // Without this test a code that has no explanation would put an empty line before the number.
    if (!expl.empty())
        d += "\n" + expl;
    d += "\n" + errorNumberText(code);
    return d;
}

std::string firstChars(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    // Text of fewer than n characters comes back whole. With n = 1, "éa" gives both bytes of "é".
    for (std::size_t count = 0; i < text.size() && count < n; ++count) {
        // Step over one UTF-8 sequence: its lead byte and continuation bytes.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return std::string(text.substr(0, i));
}

} // namespace cofferly::runtime
