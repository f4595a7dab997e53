#pragma once
// The structure of a DBF table: header, field descriptors and record layout.
//
// File layout (all integers little-endian):
//
// | offset            | size     | contents                                         |
// |-------------------|----------|--------------------------------------------------|
// | 0                 | 32       | table header (below)                             |
// | 32                | 32 x n   | field descriptors (below), `_NullFlags` last     |
// | 32 + 32n          | 1        | 0x0D terminator                                  |
// | 33 + 32n          | 263      | newer version only: backlink, NUL padded         |
// | hdrLen            | N x rec  | records: 1 deletion byte (' ' / '*'), then fields |
// | hdrLen + N x rec  | 1        | 0x1A end-of-file marker (optional on read)       |
//
// Table header:
//
// | offset | size | contents                                                   |
// |-------:|-----:|------------------------------------------------------------|
// | 0      | 1    | version: 0x03, 0xF5 (older, with FPT), 0x30, 0x31, 0x32    |
// | 1      | 3    | last update: year % 100, month, day                        |
// | 4      | 4    | record count N (deleted ones included); authoritative      |
// | 8      | 2    | header length hdrLen = offset of record 1                  |
// | 10     | 2    | record length, deletion byte included                      |
// | 12     | 16   | reserved, zero                                             |
// | 28     | 1    | flags: 0x01 structural CDX, 0x02 memo file, 0x04 container |
// | 29     | 1    | code page mark                                             |
// | 30     | 2    | reserved, zero                                             |
//
// Field descriptor:
//
// | offset | size | contents                                                       |
// |-------:|-----:|----------------------------------------------------------------|
// | 0      | 11   | name, upper case, NUL padded                                   |
// | 11     | 1    | type letter ('0' for `_NullFlags`)                             |
// | 12     | 4    | displacement in the record (newer version; older: unreliable)  |
// | 16     | 1    | width                                                          |
// | 17     | 1    | decimals                                                       |
// | 18     | 1    | flags: 0x01 system, 0x02 nullable, 0x04 binary, 0x08 autoinc   |
// | 19     | 4    | autoincrement: next value                                      |
// | 23     | 1    | autoincrement: step                                            |
// | 24     | 8    | reserved, zero                                                 |
//
// `_NullFlags` bits are given out walking the descriptors in order: a V or Q
// field first gets a length bit (set = shorter than the width, length in the
// field's last byte), then a nullable field gets a null bit.

#include "tablestore/Table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cofferly::tablestore {

inline constexpr std::size_t kDbfHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr std::size_t kBacklinkSize = 263;
inline constexpr std::uint8_t kFlagStructuralIndex = 0x01;
inline constexpr std::uint8_t kFlagMemo = 0x02;
inline constexpr unsigned char kActiveMark = ' ';
inline constexpr unsigned char kDeletedMark = '*';
inline constexpr unsigned char kEofMarker = 0x1A;

struct FieldLayout {
    FieldDef def;
    char typeLetter = 'C';         // as stored ('P' reads as General)
    std::uint32_t offset = 0;      // in the record, after the deletion byte
    std::uint8_t flags = 0;        // descriptor byte 18
    int nullBit = -1;              // bit in `_NullFlags`, -1 when not nullable
    int lengthBit = -1;            // V/Q: bit telling the value is short
    std::size_t descriptorPos = 0; // offset of the descriptor in the file
    std::uint32_t autoNext = 0;    // autoincrement: next value (as last read)
    std::uint8_t autoStep = 0;
};

struct DbfLayout {
    std::uint8_t version = 0x30;
    std::uint8_t tableFlags = 0;
    std::uint8_t codePageMark = 0x03;
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::vector<FieldLayout> fields; // `_NullFlags` excluded
    std::vector<FieldDef> defs;      // the same, as the API shows them
    int nullFlagsOffset = -1;        // record offset of `_NullFlags`
    int nullFlagsWidth = 0;

    bool newer() const { return version >= 0x30 && version <= 0x32; }
    bool hasMemoFields() const;
    bool hasAutoinc() const;
    bool hasStructuralIndex() const { return (tableFlags & kFlagStructuralIndex) != 0; }
};

// Parses header and descriptors. `header` holds the first hdrLen bytes of
// the file (or fewer when the file is shorter); failures: 15.
DbfLayout parseLayout(const std::string& header, std::uint64_t fileSize, const std::string& path);
// Lays out a new newer-version table; invalid definitions throw Failure.
DbfLayout buildLayout(const std::vector<FieldDef>& fields, bool structuralIndex,
                      const std::string& path);
// The header bytes (hdrLen) of a laid-out table with zero records.
std::string headerBytes(const DbfLayout& layout);
// A blank record: active, every field blank, non-null.
std::string blankRecord(const DbfLayout& layout);

} // namespace cofferly::tablestore
