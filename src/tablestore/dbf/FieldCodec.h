#pragma once
// Field values in record bytes (record encodings of each type):
//
// | type    | bytes                                                          |
// |---------|----------------------------------------------------------------|
// | C       | code-page text, left aligned, space padded                     |
// | N, F    | ASCII number, right aligned, `decimals` places; blanks = 0     |
// | D       | ASCII YYYYMMDD; 8 blanks = empty                               |
// | T       | int32 LE Julian day, int32 LE ms of day; 8 zero bytes = empty  |
// | L       | 'T'/'F' written; t y Y read true, anything else false          |
// | I       | int32 LE                                                       |
// | Y       | int64 LE = value x 10000                                       |
// | B       | IEEE double LE                                                 |
// | M, G, W | width 4: uint32 LE block number; width 10: ASCII block number  |
// | V, Q    | bytes; when the length bit is set the last byte is the length  |

#include "tablestore/dbf/CodePage.h"
#include "tablestore/dbf/DbfLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::tablestore {

// Memo storage as a record's codec needs it.
class MemoIo {
public:
    virtual ~MemoIo() = default;
    virtual std::string readMemo(std::uint32_t block) const = 0;
    virtual std::uint32_t writeMemo(std::uint32_t type, std::string_view data) = 0;
};

bool fieldIsNull(const DbfLayout& l, const FieldLayout& f, std::string_view rec);
std::uint32_t memoBlock(const FieldLayout& f, std::string_view rec);

// The value of a field. `raw` keeps text in the table's code page (as key
// expressions see it) instead of converting it to UTF-8.
FieldValue decodeField(const DbfLayout& l, const FieldLayout& f, std::string_view rec,
                       const CodePage& cp, const MemoIo* memo, bool raw, const std::string& path);
// A numeric field's value (N, F, I, Y, B) as decodeField reads it, without
// building a FieldValue; NULL reads 0. Another type fails with 9, bytes that
// are no number with 15, more digits than a Decimal holds with 39.
Decimal decodeNumber(const DbfLayout& l, const FieldLayout& f, std::string_view rec,
                     const std::string& path);
// How a pass (ScanRecord) reads each field of the layout: inline where the
// field's bytes alone decide its value (no NULL flag to look at).
std::vector<ScanField> scanFields(const DbfLayout& l);
// The blank value of a field's type, as a record at end of file shows it.
FieldValue blankValue(const FieldDef& def);

// Writes a value into the record bytes; memo values are written to `memo`
// first (the record then holds the new block number). Wrong types fail with
// 9, numbers that do not fit with 39, NULL into a non-null field with 9.
void encodeField(const DbfLayout& l, const FieldLayout& f, std::string& rec, const FieldValue& v,
                 const CodePage& cp, MemoIo* memo, const std::string& path);

} // namespace cofferly::tablestore
