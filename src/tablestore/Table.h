#pragma once
// The table store's public interface: a work area over one table.
//
// A Table has a current record, a current order (a tag, or record order),
// and answers seek/skip/eof/bof/found as the runtime's work areas do. The same
// interface serves DBF tables on disk (shared with other programs through the
// format's byte-range locks) and work tables held in memory (cursors).
//
// Text crosses this interface as UTF-8; on disk it stays in the table's code
// page. Character values come back padded to the field's width, as stored;
// comparisons of text ignore trailing blanks.
//
// Every failing operation throws Failure with the runtime's error number and
// a message naming the file.

#include "Date.h"
#include "Decimal.h"
#include "Failure.h"
#include "dbf/FixedNumber.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace cofferly::tablestore {

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
    DateTime = 'T',
    Integer = 'I',
    Currency = 'Y',
    Double = 'B',
    Varchar = 'V',
    Varbinary = 'Q',
    General = 'G',
    Blob = 'W',
};

struct FieldDef {
    std::string name; // upper case on disk, at most 10 characters
    FieldType type = FieldType::Character;
    int width = 0;
    int decimals = 0;
    bool nullable = false;
    bool binary = false;  // NOCPTRANS: bytes are not converted
    bool autoinc = false; // integer autoincrement (newer version)
};

struct TagDef {
    std::string name; // at most 10 characters
    std::string keyExpr;
    std::string forExpr; // empty = every record
    bool descending = false;
    bool unique = false;
    bool candidate = false;
};

struct Null {
    bool operator==(const Null&) const = default;
};

// A field value. Numbers of every numeric type (N, F, I, Y, B) are exact
// decimals; memo and binary values are strings of bytes (memo text as UTF-8).
using FieldValue = std::variant<Null, std::string, Decimal, Date, DateTime, bool>;

enum class OpenMode { Shared, Exclusive, ReadOnly };

// Per-data-session settings that change how every table of the session
// behaves; the DataSession owns one and every table it opens points to it.
struct AccessSettings {
    bool deletedHidden = true; // SET DELETED ON: marked records take part in nothing
    bool nearSearch = false;   // SET NEAR: a failed seek stops at the next key
    bool exactCompare = false; // SET EXACT: seek keys must match to the full length
    // Today's date for a table header's last-update stamp, from the session's
    // clock. Unset: writes leave the stamp as it is.
    std::function<cofferly::Date()> today;
};

// How a pass reads one field of a record, worked out by the table once per
// pass: where its bytes lie and whether a ScanRecord reads it inline.
struct ScanField {
    enum class Form : std::uint8_t {
        General, // every read goes to the table's reader
        Number,  // an N or F field the fixed form can fill, never NULL
        Date,    // a D field of eight bytes, never NULL
    };
    std::uint32_t offset = 0;
    std::uint16_t width = 0;
    Form form = Form::General;
    FixedForm fixed; // Number: how its bytes are read
};

// The table's reader of every field form, out of line: a ScanRecord leaves
// to it what it does not read inline, and it reads that as a cursor does
// (or fails as a cursor fails). `rec` is the whole record.
class ScanReader {
public:
    virtual FieldValue value(std::string_view rec, int field) const = 0;
    virtual bool isNull(std::string_view rec, int field) const = 0;
    virtual Decimal number(std::string_view rec, int field) const = 0;
    virtual cofferly::Date date(std::string_view rec, int field) const = 0;
    virtual std::string_view bytes(std::string_view rec, int field) const = 0;

protected:
    ~ScanReader() = default;
};

// One record of a Table::scan, read from a private copy of the record: each
// accessor decodes only the field it is asked for, and none allocates but
// value() of a text or memo field. Field numbers as for Table::value; a
// number out of range fails with 12. The usual numbers and dates are read
// inline from the bytes, without a call; whatever they do not fit (blanks,
// exponents, NULL, other types) the table's reader reads.
class ScanRecord {
public:
    ScanRecord(const ScanReader& reader, const ScanField* fields, std::size_t count)
        : m_reader(reader), m_fields(fields), m_count(count) {}
    void at(std::string_view rec, std::uint32_t recno) {
        m_rec = rec;
        m_recno = recno;
    }

    std::uint32_t recNo() const { return m_recno; }
    bool deleted() const { return m_rec[0] == '*'; }
    bool isNull(int field) const { return m_reader.isNull(m_rec, field); }
    FieldValue value(int field) const { return m_reader.value(m_rec, field); } // as Table::value
    // N, F, I, Y and B fields, exactly (NULL: 0); another type fails with 9,
    // bytes that are no number with 15, too many digits with 39.
    [[gnu::always_inline]] Decimal number(int field) const {
        if (const ScanField* f = inlined(field, ScanField::Form::Number))
            if (auto d = readFixedForm(m_rec.data() + f->offset, f->fixed))
                return *d;
        return m_reader.number(m_rec, field);
    }
    // A D or T field's date (NULL, blank: empty); another type fails with 9.
    [[gnu::always_inline]] cofferly::Date date(int field) const {
        if (const ScanField* f = inlined(field, ScanField::Form::Date))
            return cofferly::Date::fromDtos8(m_rec.data() + f->offset);
        return m_reader.date(m_rec, field);
    }
    // The bytes of a field as stored: for C fields code-page text, padded.
    std::string_view bytes(int field) const {
        if (static_cast<std::size_t>(field) < m_count) {
            const ScanField& f = m_fields[static_cast<std::size_t>(field)];
            return m_rec.substr(f.offset, f.width);
        }
        return m_reader.bytes(m_rec, field); // fails: no such field
    }

private:
    const ScanField* inlined(int field, ScanField::Form form) const {
        // Unsigned: a negative number is out of range too.
        if (static_cast<std::size_t>(field) >= m_count)
            return nullptr;
        const ScanField* f = m_fields + field;
        return f->form == form ? f : nullptr;
    }

    const ScanReader& m_reader;
    const ScanField* m_fields;
    std::size_t m_count;
    std::string_view m_rec;
    std::uint32_t m_recno = 0;
};

class Table {
public:
    virtual ~Table() = default;

    // --- identity and structure
    virtual const std::string& alias() const = 0;
    // Full path of the .dbf file; for a work table its unique name.
    virtual const std::string& path() const = 0;
    virtual bool isCursor() const = 0;
    virtual bool isReadOnly() const = 0;
    virtual const std::vector<FieldDef>& fields() const = 0;
    // Index of a field by name, without regard to case; -1 when absent.
    virtual int fieldIndex(std::string_view name) const = 0;
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }
    virtual std::vector<TagDef> tags() const = 0;

    // --- position (record numbers start at 1 and never change while open)
    virtual std::uint32_t recNo() const = 0; // at eof: recCount()+1
    virtual std::uint32_t recCount() = 0;    // every record, marked ones included
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual bool found() const = 0;
    virtual void goTop() = 0;
    virtual void goBottom() = 0;
    // Go to a record by number (marked or not); out of range throws Failure 5.
    virtual void go(std::uint32_t recno) = 0;
    // Moves n records in the current order, skipping hidden ones.
    virtual void skip(std::int64_t n = 1) = 0;

    // --- order and search
    // "" = record order. An unknown tag throws Failure with the tag's name.
    virtual void setOrder(std::string_view tagName) = 0;
    virtual std::string order() const = 0;
    // Seek in the current order (no order: Failure 26). Character keys compare
    // as prefixes unless exact compare is on; numeric and date tags take a
    // Decimal or Date. With near search on, a miss stops at the next key
    // (or eof); otherwise at eof. Returns found().
    virtual bool seek(const FieldValue& key) = 0;
    // Seek with an already-built key text for character tags
    // ("         5         3"), the common compound-key case.
    bool seek(std::string_view keyText) { return seek(FieldValue(std::string(keyText))); }
    bool seek(const std::string& keyText) { return seek(FieldValue(keyText)); }
    bool seek(const char* keyText) { return seek(FieldValue(std::string(keyText))); }

    // --- reading the current record (at eof: blank values of each type)
    virtual FieldValue value(int field) const = 0;
    FieldValue value(std::string_view name) const { return value(requireField(name)); }
    std::string text(std::string_view name) const;    // padded as stored; memo: whole text
    std::string trimmed(std::string_view name) const; // blanks on both sides removed
    Decimal number(std::string_view name) const;      // Null -> 0
    cofferly::Date date(std::string_view name) const; // Null -> empty
    cofferly::DateTime dateTime(std::string_view name) const;
    bool logical(std::string_view name) const; // Null -> false
    virtual bool deleted() const = 0;
    virtual bool isNull(int field) const = 0;

    // --- one pass in record order
    // Visits the records 1..recCount() (as counted when the pass starts) in
    // record order, skipping marked ones when deleted records are hidden;
    // `visit` answers false to stop. The position does not move. Cheaper
    // than goTop()/skip()/value() by far: records are copied a block at a
    // time and only the fields asked for are decoded. Each record is read
    // once, as it is at that moment.
    virtual void scan(const std::function<bool(const ScanRecord&)>& visit) = 0;

    // --- writing (keeps every tag right; a table whose tag expression cannot
    // be evaluated refuses every write with a Failure naming the expression)
    virtual void appendBlank() = 0;
    // Appends a record filled by field name; names that are not fields of the
    // table are ignored, missing fields get blank values.
    virtual void appendFrom(const std::vector<std::pair<std::string, FieldValue>>& values) = 0;
    // One record of a bulk append: values as appendFrom takes them, and
    // whether the record is marked deleted when it is written.
    struct NewRecord {
        std::vector<std::pair<std::string, FieldValue>> values;
        bool deleted = false;
    };
    // Appends many records at once (a load, an import): the table's append
    // lock is taken once, the header written once, the batch's keys merged
    // into the tags in one index update. All or none of the batch is
    // counted (the table's rules say what an interruption leaves). Returns
    // the first new record number (recCount() + 1 for an empty batch); the
    // table is positioned on the last new record. `counted`, when given, is
    // set to that number as soon as the records are in the table, before
    // their keys: a caller catching a Failure tells a batch refused (0 left
    // there) from one appended whose index update failed.
    virtual std::uint32_t appendBatch(const std::vector<NewRecord>& records,
                                      std::uint32_t* counted = nullptr) = 0;
    virtual void replace(int field, const FieldValue& v) = 0;
    void replace(std::string_view name, const FieldValue& v) { replace(requireField(name), v); }
    virtual void deleteRecord() = 0;
    virtual void recall() = 0;
    // Writes buffered changes to disk (no-op for cursors).
    virtual void flush() = 0;

    // --- sharing (refused locks answer false)
    virtual bool lockRecord(std::uint32_t recno = 0) = 0; // 0 = current record
    // The same, waiting up to `timeoutMs` for another holder to let go.
    virtual bool lockRecordWait(std::uint32_t recno, int timeoutMs) = 0;
    virtual void unlockRecord(std::uint32_t recno = 0) = 0;
    virtual bool lockTable() = 0;
    // The same, waiting up to `timeoutMs` for another holder to let go (the
    // store's one back-off); false when it still holds the table then.
    virtual bool lockTableWait(int timeoutMs) = 0;
    virtual void unlockAll() = 0;

    // --- settings: the data session's, unless a caller points elsewhere
    virtual AccessSettings& settings() = 0;

    int requireField(std::string_view name) const; // Failure 12 when absent

protected:
    Table() = default;
};

// Lets marked records take part for a moment: while it lives the settings
// the table uses (usually the data session's, so every table of the session)
// show deleted records; the previous setting comes back when it goes.
class ShowDeleted {
public:
    explicit ShowDeleted(Table& t) : m_settings(t.settings()), m_was(m_settings.deletedHidden) {
        m_settings.deletedHidden = false;
    }
    ~ShowDeleted() { m_settings.deletedHidden = m_was; }
    ShowDeleted(const ShowDeleted&) = delete;
    ShowDeleted& operator=(const ShowDeleted&) = delete;

private:
    AccessSettings& m_settings;
    bool m_was;
};

// Opens a DBF table with its structural CDX (when the header says it has one)
// and FPT. The alias defaults to the file's base name.
std::unique_ptr<Table> openTable(const std::string& path, OpenMode mode = OpenMode::Shared,
                                 AccessSettings* settings = nullptr, std::string alias = {});
// Creates a new table (newer version, 0x30; 0x31 with an autoincrement field)
// with a structural CDX when tags are given and an FPT when it has memo
// fields. An existing file of that name is a Failure; it is never replaced.
std::unique_ptr<Table> createTable(const std::string& path, const std::vector<FieldDef>& fields,
                                   const std::vector<TagDef>& tags = {},
                                   AccessSettings* settings = nullptr, std::string alias = {});
// Creates a work table held in memory; it is gone when the Table is destroyed.
std::unique_ptr<Table> createCursor(std::string alias, const std::vector<FieldDef>& fields,
                                    const std::vector<TagDef>& tags = {},
                                    AccessSettings* settings = nullptr);

// Key text of a number as STR(n) writes it: ten characters, right-aligned,
// no decimals (rounded half away from zero).
std::string str(const Decimal& n, int width = 10, int decimals = 0);
std::string str(std::int64_t n, int width = 10);

} // namespace cofferly::tablestore
