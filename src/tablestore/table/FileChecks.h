#pragma once
// Checks of damage that reading a table survives without noticing, for
// `verify`: field bytes that hold no value of their type, a memo file whose
// next free block is impossible, and an index directory that lists no tags
// or whose page links to itself.

#include "tablestore/dbf/CodePage.h"
#include "tablestore/dbf/DbfLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::tablestore {

// One line per field of record `recno` whose bytes do not decode (numbers
// and date-times; memo pointers are checked apart).
void fieldProblems(const DbfLayout& layout, std::string_view rec, std::uint32_t recno,
                   const CodePage& cp, const std::string& path, std::vector<std::string>& out);

// The memo file's next free block against its size and its header.
void memoHeaderProblems(std::uint32_t nextFree, std::uint32_t blockSize, std::uint64_t fileSize,
                        std::vector<std::string>& out);

// The tag directory of the CDX file at `path`, read from the file itself.
void directoryProblems(const std::string& path, std::vector<std::string>& out);

} // namespace cofferly::tablestore
