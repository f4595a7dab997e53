#pragma once
// KeyExpression: the small evaluator of index key and FOR expressions as the
// CDX tag headers store them ("STR(bankno)+STR(statno)", "UPPER(city)",
// ".NOT.DELETED()"), and the key encodings that make byte order = sort order.
//
// Key encodings (every key compares with unsigned memcmp):
//
// | result kind | key length          | bytes                                              |
// |-------------|---------------------|----------------------------------------------------|
// | Character   | width of the result | the stored code-page bytes, padded with 0x20       |
// | Numeric     | 8                   | big-endian IEEE double; >= 0: sign bit flipped,    |
// |             |                     | < 0: all 64 bits inverted; -0 counts as +0         |
// | Date        | 8                   | the Julian day number as a Numeric key; empty = 0  |
// | DateTime    | 8                   | Julian day + ms/86400000 as a Numeric key          |
// | Integer     | 4                   | (uint32)value XOR 0x80000000, big-endian           |
// | Currency    | 8                   | (uint64)(value*10000) XOR 2^63, big-endian         |
// | Logical     | 1                   | 'T' or 'F'                                         |
//
// A nullable key (tag option 0x02) is one byte longer: 0x80 followed by the
// key above, or all bytes 0x00 for NULL (NULL sorts first).
//
// Character values reach the evaluator as the table stores them: code-page
// bytes, unconverted, padded to the field's width (see RecordView).

#include "tablestore/Failure.h"
#include "tablestore/Table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::tablestore {

// One record as the evaluator sees it. Character, memo and binary values are
// the stored bytes (the table's code page, not converted to UTF-8); character
// fields come padded to their width. Numbers of every numeric type are
// Decimals. A NULL field gives Null.
class RecordView {
public:
    virtual ~RecordView() = default;
    virtual FieldValue fieldValue(int index) const = 0;
    virtual bool isDeleted() const = 0;
    virtual std::uint32_t recNo() const = 0;
};

// The kind of an expression's result, which is also the kind of its key.
enum class KeyKind { Character, Numeric, Date, DateTime, Logical, Integer, Currency };

const char* keyKindName(KeyKind kind);

// Maximum key length a tag may have (CDX limit).
inline constexpr int kMaxKeyLength = 240;

class KeyExpression {
public:
    class Node; // parsed expression tree (private to the implementation)

    // Compiles `text` against a table's fields. Field names are matched
    // without regard to case and may carry an alias prefix ("trans.bankno",
    // "trans->bankno"). `codePageMark` (table header byte 29) selects the
    // letter case rules of UPPER()/LOWER(); 0x03 = Windows 1252.
    // Throws Failure (kIndexMismatch) naming the expression when it cannot
    // be compiled.
    static std::unique_ptr<KeyExpression>
    compile(std::string_view text, const std::vector<FieldDef>& fields, int codePageMark = 0x03);
    ~KeyExpression();
    KeyExpression(const KeyExpression&) = delete;
    KeyExpression& operator=(const KeyExpression&) = delete;

    const std::string& text() const { return m_text; }
    KeyKind kind() const { return m_kind; }
    // Length of the encoded key in bytes, the NULL prefix byte included.
    int keyLength() const { return m_keyLength + (m_nullable ? 1 : 0); }
    // Length of the value part (without the NULL prefix).
    int valueLength() const { return m_keyLength; }
    // True when the key carries the NULL prefix: set by compile() when the
    // expression refers to a nullable field; a tag read from a file sets it
    // from the tag's own option bit.
    bool nullable() const { return m_nullable; }
    void setNullable(bool on) { m_nullable = on; }
    // Character results only: forces the key width (a tag read from a file
    // keeps its stored length; results are cut or padded to it).
    void setValueLength(int length) { m_keyLength = length; }

    // True when the result depends on the record number (RECNO()), not
    // only on the record's bytes.
    bool usesRecNo() const { return m_usesRecNo; }

    FieldValue evaluate(const RecordView& record) const;
    // The encoded key of `record`, exactly as the CDX stores it.
    std::string key(const RecordView& record) const;
    // For FOR expressions: true when the result is logical true. A NULL or
    // non-logical result is false.
    bool test(const RecordView& record) const;

private:
    KeyExpression() = default;
    std::string m_text;
    KeyKind m_kind = KeyKind::Character;
    int m_keyLength = 0;
    bool m_nullable = false;
    bool m_usesRecNo = false;
    std::unique_ptr<Node> m_root;
};

// Encodes a value of `kind` as key bytes. Character values are cut to
// `keyLength` but NOT padded: a shorter key is a prefix search. Numbers
// (Decimal), dates and date-times are encoded in full. `nullable` adds the
// NULL prefix byte (Null -> all zero bytes of keyLength, keyLength then
// including the prefix). A value of the wrong kind throws Failure
// (kTypeMismatch).
std::string encodeSeekKey(KeyKind kind, int keyLength, const FieldValue& value,
                          bool nullable = false);

// The individual encodings (exposed for tests and for the index verifier).
std::string encodeDoubleKey(double v);
std::string encodeDecimalKey(const Decimal& v);
std::string encodeIntegerKey(std::int32_t v);
std::string encodeCurrencyKey(const Decimal& v);
std::string encodeDateKey(const cofferly::Date& d);
std::string encodeDateTimeKey(const cofferly::DateTime& t);

} // namespace cofferly::tablestore
