/*
 * Converts field values between their bytes in a record and the API's FieldValue, guided by a
 * DbfLayout. decodeField and decodeNumber look at the null bit first and then switch on the field
 * type; encodeField does the reverse and keeps the null and length bits in step with the bytes it
 * writes. Memo-like fields store a block number, and their content goes through MemoIo. Number
 * text is tried by quick readers first and then by Decimal::parse; text that is no number is
 * reported as corruption. Records must be as long as the layout says, because fields are addressed
 * by offset.
 */
#include "tablestore/dbf/FieldCodec.h"

#include "tablestore/dbf/FixedNumber.h"

#include "tablestore/io/Bytes.h"
#include "tablestore/io/Errors.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace cofferly::tablestore {

namespace {

const unsigned char* at(std::string_view rec, std::uint32_t off) {
    return reinterpret_cast<const unsigned char*>(rec.data()) + off;
}

// Reads a bit of `_NullFlags`, lowest bit first: bit 10 is mask 0x04 of the second byte. A
// negative number or a missing bitmap reads as false, so callers can pass an absent lengthBit as
// it is.
bool bit(const DbfLayout& l, std::string_view rec, int b) {
    if (b < 0 || l.nullFlagsOffset < 0)
        return false;
    auto byte =
        static_cast<unsigned char>(rec[static_cast<std::size_t>(l.nullFlagsOffset + b / 8)]);
    return (byte >> (b % 8)) & 1;
}

void setBit(const DbfLayout& l, std::string& rec, int b, bool on) {
    if (b < 0 || l.nullFlagsOffset < 0)
        return;
    auto& byte = rec[static_cast<std::size_t>(l.nullFlagsOffset + b / 8)];
    auto mask = static_cast<char>(1 << (b % 8));
    byte = on ? static_cast<char>(byte | mask) : static_cast<char>(byte & ~mask);
}

// The usual N/F field, "  -123.45" right-aligned with at most the field's
// decimals, straight into a Decimal at the field's scale; anything else
// (exponents, stray blanks, too many digits) is left to Decimal::parse.
std::optional<Decimal> plainNumber(std::string_view s, int decimals) {
    constexpr int kMaxDigits = Decimal::kMaxDigits;
    if (decimals < 0 || decimals > Decimal::kMaxScale)
        return std::nullopt;
    std::size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    while (n > i && s[n - 1] == ' ')
        --n;
    if (i == n)
        return Decimal(0, decimals); // blank
    const bool neg = s[i] == '-';
    if (neg)
        ++i;
    // Up to 18 digit characters the mantissa is gathered in 64 bits (the
    // usual field, and measurably faster in a scan), beyond that in 128.
    std::uint64_t small = 0;
    Decimal::Units units = 0;
    // digits counts from the first non-zero digit and is held against kMaxDigits; seen counts
    // leading zeros too and decides when 64 bits no longer suffice. For "007.50", digits is 3,
    // seen is 5 and places is 2.
    int digits = 0, places = 0, seen = 0;
    bool dot = false, any = false;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (small != 0 || units != 0 || c != '0')
                ++digits;
            if (++seen <= 18) {
                small = small * 10 + static_cast<std::uint64_t>(c - '0');
            } else {
                // 18 digits stay below 10^18 and fit 64 bits; the 19th moves the value over to
                // units.
                if (seen == 19)
                    units = static_cast<Decimal::Units>(small);
                units = units * 10 + (c - '0');
            }
            if (dot)
                ++places;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
        if (digits > kMaxDigits)
            return std::nullopt;
    }
    // Refuses a lone sign or point, more decimals than the field has, and values that would pass
    // kMaxDigits once padded to the field's scale.
    if (!any || places > decimals || digits + (decimals - places) > kMaxDigits)
        return std::nullopt;
    // "-123.4" with 2 decimals gives small = 1234 and places = 1; one padding step makes 12340,
    // returned as -12340 at scale 2, which is -123.40. The test on seen plus padding keeps that
    // multiplication within 18 digits.
    if (seen <= 18 && seen + (decimals - places) <= 18) {
        auto u = static_cast<std::int64_t>(small);
        for (int k = places; k < decimals; ++k)
            u *= 10;
        return Decimal(neg ? -u : u, decimals);
    }
    if (seen <= 18)
        units = static_cast<Decimal::Units>(small);
    for (int k = places; k < decimals; ++k)
        units *= 10;
    return Decimal::fromUnits(neg ? -units : units, decimals);
}

// Shortest text that reads back as the same double, as an exact decimal.
Decimal decimalFromDouble(double v) {
    // Infinities and NaN have no decimal form and become the default Decimal.
    if (!std::isfinite(v))
        return Decimal();
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    if (auto d = Decimal::parse(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf))))
        return *d;
    if (auto d = Decimal::fromDouble(v, 0))
        return *d;
    return Decimal();
}

// "field AMOUNT holds "12x4", which is not a number", non-printing bytes in hex.
std::string notANumber(const FieldLayout& f, std::string_view bytesView) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (char c : bytesView) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[u >> 4];
            shown += kHex[u & 15];
        }
    }
    return "field " + f.def.name + " holds \"" + shown + "\", which is not a number";
}

// Tells whether the bytes are code page text. Varbinary, General and Blob are passed through
// unchanged, as is a field marked binary.
bool translated(const FieldLayout& f) {
    return !f.def.binary && (f.def.type == FieldType::Character || f.def.type == FieldType::Memo ||
                             f.def.type == FieldType::Varchar);
}

[[noreturn]] void mismatch(const std::string& path, const FieldLayout& f) {
    fail(err::kTypeMismatch, path, "replace " + f.def.name);
}

// Any form of number text; the reader of record buffers just copied
// (a cursor's current record): the fixed-form reader's 8-byte loads of bytes
// the copy has only just stored wait for those stores to complete, which
// made a walk slower than reading character by character. Apart from
// numberField, so that the fixed form's caller does not pay its frame.
[[gnu::noinline]] Decimal anyNumber(const FieldLayout& f, std::string_view bytesView,
                                    const std::string& path) {
    if (auto d = plainNumber(bytesView, f.def.decimals))
        return *d;
    std::string t = text::trim(bytesView);
    // Text with more decimals than the field declares is returned as parsed instead of being cut,
    // so "1.234" in a field with 2 decimals keeps its third one.
    if (auto d = Decimal::parse(t))
        return d->scale() <= f.def.decimals ? d->rescaled(f.def.decimals) : *d;
    // Bytes that are not a number (damage, or the asterisks a writer puts
    // in a field too narrow for its value) are never read as some number.
    reportCorruption(err::kNotATable, path, notANumber(f, bytesView));
}

// The fixed form first: for records copied a block ahead of their reading
// (Table::scan), where its loads find the bytes in the cache.
Decimal numberField(const FieldLayout& f, std::string_view rec, const std::string& path) {
    const auto w = static_cast<std::size_t>(f.def.width);
    if (auto d = fixedFormNumberAt(rec, f.offset, w, f.def.decimals))
        return *d;
    return anyNumber(f, rec.substr(f.offset, w), path);
}

// The binary number forms: I (32 bits), Y (64 bits, four decimals), B (a
// double, as the shortest decimal that reads back as it).
Decimal binaryNumber(FieldType type, const unsigned char* p) {
    switch (type) {
    case FieldType::Integer:
        return Decimal(static_cast<std::int32_t>(bytes::le32(p)), 0);
    case FieldType::Currency:
        // The stored integer counts ten-thousandths: 125000 is 12.5000.
        return Decimal(static_cast<std::int64_t>(bytes::le64(p)), 4);
    default: {
        double d;
        std::uint64_t u = bytes::le64(p);
        std::memcpy(&d, &u, sizeof d);
        return decimalFromDouble(d);
    }
    }
}

} // namespace

bool fieldIsNull(const DbfLayout& l, const FieldLayout& f, std::string_view rec) {
    return f.nullBit >= 0 && bit(l, rec, f.nullBit);
}

// The width selects the form: 4 bytes hold a little-endian number, other widths hold digits as
// text. Blank text, trailing characters or a value beyond 32 bits yield 0, which decodeField takes
// as an empty memo.
std::uint32_t memoBlock(const FieldLayout& f, std::string_view rec) {
    if (f.def.width == 4)
        return bytes::le32(at(rec, f.offset));
    std::string t = text::trim(rec.substr(f.offset, static_cast<std::size_t>(f.def.width)));
    std::uint32_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return 0;
    return v;
}

// Prepares one ScanField per field, in field order, with a quick form where one applies. A field
// with a null bit keeps the default form, because that bit has to be looked at before its bytes;
// so does a number for which fixedFormOf yields nothing.
std::vector<ScanField> scanFields(const DbfLayout& l) {
    std::vector<ScanField> out;
    out.reserve(l.fields.size());
    for (const FieldLayout& f : l.fields) {
        ScanField s;
        s.offset = f.offset;
        s.width = static_cast<std::uint16_t>(f.def.width);
        const bool plain = f.nullBit < 0;
        const auto fixed = fixedFormOf(f.offset, static_cast<std::size_t>(f.def.width),
                                       f.def.decimals, l.recordLength);
        if (plain && (f.def.type == FieldType::Numeric || f.def.type == FieldType::Float) &&
            fixed) {
            s.form = ScanField::Form::Number;
            s.fixed = *fixed;
        } else if (plain && f.def.type == FieldType::Date && f.def.width == 8 &&
                   f.offset + 8 <= l.recordLength) {
            s.form = ScanField::Form::Date;
        }
        out.push_back(s);
    }
    return out;
}

// Gives the value of a field that is blank but not NULL. The default branch covers Varchar,
// Varbinary and the memo-like types with an empty string; Character differs in being padded to its
// width.
FieldValue blankValue(const FieldDef& def) {
    switch (def.type) {
    case FieldType::Character:
        return std::string(static_cast<std::size_t>(def.width), ' ');
    case FieldType::Numeric:
    case FieldType::Float:
        return Decimal(0, def.decimals);
    case FieldType::Integer:
        return Decimal(0, 0);
    case FieldType::Currency:
        return Decimal(0, 4);
    case FieldType::Double:
        return Decimal(0, 0);
    case FieldType::Date:
        return cofferly::Date();
    case FieldType::DateTime:
        return cofferly::DateTime();
    case FieldType::Logical:
        return false;
    default:
        return std::string();
    }
}

FieldValue decodeField(const DbfLayout& l, const FieldLayout& f, std::string_view rec,
                       const CodePage& cp, const MemoIo* memo, bool raw, const std::string& path) {
    // The null bit is looked at before the bytes, because a NULL field holds blank bytes that
    // would decode as an ordinary value.
    if (fieldIsNull(l, f, rec))
        return Null{};
    const auto w = static_cast<std::size_t>(f.def.width);
    std::string_view bytesView = rec.substr(f.offset, w);
    const unsigned char* p = at(rec, f.offset);
    switch (f.def.type) {
    case FieldType::Character:
        return raw || !translated(f) ? std::string(bytesView) : cp.toUtf8(bytesView);
    case FieldType::Varchar:
    case FieldType::Varbinary: {
        // A V field of width 10 holding "abc" has its length bit set and 3 in its last byte. With
        // the bit clear the value fills the width and the last byte is data.
        std::size_t len = w;
        if (bit(l, rec, f.lengthBit))
            len = std::min<std::size_t>(p[w - 1], w - 1); // clamp: some writers break the rule
        std::string_view v = bytesView.substr(0, len);
        return raw || !translated(f) ? std::string(v) : cp.toUtf8(v);
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        if (auto d = plainNumber(bytesView, f.def.decimals))
            return *d; // the usual field, without a call
        return anyNumber(f, bytesView, path);
    }
    case FieldType::Date:
        return cofferly::Date::fromDtos(bytesView);
    case FieldType::DateTime: {
        auto jd = static_cast<std::int32_t>(bytes::le32(p));
        auto ms = static_cast<std::int32_t>(bytes::le32(p + 4));
        // Day number 0 is how encodeField stores an empty value; negative numbers are read the
        // same way.
        if (jd <= 0)
            return cofferly::DateTime();
        if (jd < cofferly::Date::kFirstJulian || jd > cofferly::Date::kLastJulian)
            reportCorruption(err::kNotATable, path,
                             "field " + f.def.name + " holds no date-time (day number " +
                                 std::to_string(jd) + ")");
        return cofferly::DateTime::fromParts(cofferly::Date::fromJulian(jd),
                                             std::clamp(ms, 0, 86399999));
    }
    case FieldType::Logical: {
        char c = static_cast<char>(p[0]);
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double:
        return binaryNumber(f.def.type, p);
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob: {
        std::uint32_t block = memoBlock(f, rec);
        // Block 0 means no content, so an empty memo reads without a memo file at hand.
        if (block == 0)
            return std::string();
        if (!memo)
            reportCorruption(err::kMemoInvalid, path,
                             "field " + f.def.name + " points into a missing memo file");
        std::string data = memo->readMemo(block);
        return raw || !translated(f) ? data : cp.toUtf8(data);
    }
    }
    return std::string();
}

Decimal decodeNumber(const DbfLayout& l, const FieldLayout& f, std::string_view rec,
                     const std::string& path) {
    // Unlike in decodeField, NULL is not told apart here: it comes back as the default Decimal,
    // and a caller that cares must ask fieldIsNull.
    if (fieldIsNull(l, f, rec))
        return Decimal();
    const unsigned char* p = at(rec, f.offset);
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        return numberField(f, rec, path);
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double:
        return binaryNumber(f.def.type, p);
    default:
        fail(err::kTypeMismatch, path, "number of " + f.def.name, "not a numeric field");
    }
}

// Values are converted and checked before bytes of rec change, so a refused value leaves the
// record as it was. rec is written in place and must already have its full length.
void encodeField(const DbfLayout& l, const FieldLayout& f, std::string& rec, const FieldValue& v,
                 const CodePage& cp, MemoIo* memo, const std::string& path) {
    const auto w = static_cast<std::size_t>(f.def.width);
    auto* p = reinterpret_cast<unsigned char*>(rec.data()) + f.offset;
    if (std::holds_alternative<Null>(v)) {
        if (f.nullBit < 0)
            fail(err::kTypeMismatch, path, "replace " + f.def.name,
                 "field does not accept NULL values");
        // NULL: blank bytes, null bit set (and length bit with length 0).
        std::string blank = blankRecord(l);
        // A fresh blank record supplies the right blank bytes for the type. The bitmap in rec is
        // changed bit by bit, so other fields keep theirs.
        std::copy_n(blank.begin() + f.offset, w, rec.begin() + f.offset);
        setBit(l, rec, f.nullBit, true);
        if (f.lengthBit >= 0) {
            setBit(l, rec, f.lengthBit, true);
            p[w - 1] = 0;
        }
        return;
    }
    auto text = [&](const FieldValue& val) -> std::string {
        const auto* s = std::get_if<std::string>(&val);
        if (!s)
            mismatch(path, f);
        return translated(f) ? cp.fromUtf8(*s) : *s;
    };
    auto number = [&](const FieldValue& val) -> Decimal {
        const auto* d = std::get_if<Decimal>(&val);
        if (!d)
            mismatch(path, f);
        return *d;
    };
    auto overflow = [&]() { fail(err::kNumericOverflow, path, "replace " + f.def.name); };
    switch (f.def.type) {
    case FieldType::Character: {
        std::string s = text(v);
        // Pads or cuts to the width after translation, so a character that takes several bytes in
        // UTF-8 counts as one code page byte.
        s.resize(w, ' ');
        std::copy_n(s.begin(), w, rec.begin() + f.offset);
        break;
    }
    case FieldType::Varchar:
    case FieldType::Varbinary: {
        std::string s = text(v);
        if (s.size() > w)
            s.resize(w);
        // A value that fills the width leaves no room for a length byte, so the length bit tells
        // the two cases apart: in width 4, "abcd" stores four characters, while "abc" stores 3 in
        // the last byte.
        const bool shortValue = s.size() < w;
        std::string field(w, f.def.type == FieldType::Varchar ? ' ' : '\0');
        std::copy(s.begin(), s.end(), field.begin());
        if (shortValue)
            field[w - 1] = static_cast<char>(s.size());
        std::copy_n(field.begin(), w, rec.begin() + f.offset);
        setBit(l, rec, f.lengthBit, shortValue);
        break;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        std::string t = number(v).toFixed(f.def.width, f.def.decimals);
        // Asterisks or a wrong size mean the value does not fit; stored asterisks would later be
        // reported as damage by anyNumber.
        if (t.size() != w || t.find('*') != std::string::npos)
            overflow();
        std::copy_n(t.begin(), w, rec.begin() + f.offset);
        break;
    }
    case FieldType::Date: {
        cofferly::Date d;
        if (const auto* dd = std::get_if<cofferly::Date>(&v))
            d = *dd;
        else if (const auto* dt = std::get_if<cofferly::DateTime>(&v))
            d = dt->date();
        else
            mismatch(path, f);
        std::string t = d.dtos();
        std::copy_n(t.begin(), 8, rec.begin() + f.offset);
        break;
    }
    case FieldType::DateTime: {
        cofferly::DateTime t;
        if (const auto* dt = std::get_if<cofferly::DateTime>(&v))
            t = *dt;
        else if (const auto* dd = std::get_if<cofferly::Date>(&v))
            t = cofferly::DateTime::fromParts(*dd, 0);
        else
            mismatch(path, f);
        // A plain Date was taken as midnight above. An empty date-time is stored as two zeros,
        // which decodeField reads back as empty.
        bytes::putLe32(p, t.isEmpty() ? 0u : static_cast<std::uint32_t>(t.date().julian()));
        bytes::putLe32(p + 4, t.isEmpty() ? 0u : static_cast<std::uint32_t>(t.msOfDay()));
        break;
    }
    case FieldType::Logical: {
        const auto* b = std::get_if<bool>(&v);
        if (!b)
            mismatch(path, f);
        p[0] = *b ? 'T' : 'F';
        break;
    }
    case FieldType::Integer: {
        Decimal d = number(v).rescaled(0);
        // The range is tested on the wide units; the cast to 32 bits would otherwise drop high
        // bits.
        if (d.units() < INT32_MIN || d.units() > INT32_MAX)
            overflow();
        bytes::putLe32(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(d.units())));
        break;
    }
    case FieldType::Currency: {
        // 12.5 becomes 125000; an empty result is treated as overflow.
        const auto up = number(v).units64(4);
        if (!up)
            overflow();
        bytes::putLe64(p, static_cast<std::uint64_t>(*up));
        break;
    }
    case FieldType::Double: {
        double d = number(v).toDouble();
        std::uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        bytes::putLe64(p, u);
        break;
    }
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob: {
        std::string data = text(v);
        std::uint32_t block = 0;
        if (!data.empty()) {
            if (!memo)
                fail(err::kMemoInvalid, path, "replace " + f.def.name,
                     "the table has no memo file");
            block = memo->writeMemo(f.def.type == FieldType::General ? 2u : 1u, data);
        }
        if (w == 4) {
            bytes::putLe32(p, block);
        } else {
            // In the text form block 0 is stored as blanks; block 42 in width 10 becomes eight
            // spaces and "42".
            std::string t = block ? std::to_string(block) : std::string();
            if (t.size() > w)
                overflow();
            std::string field(w - t.size(), ' ');
            field += t;
            std::copy_n(field.begin(), w, rec.begin() + f.offset);
        }
        break;
    }
    }
    // The NULL branch has already returned, so this clears a null bit left by an earlier value
    // once the new one is stored.
    setBit(l, rec, f.nullBit, false);
}

} // namespace cofferly::tablestore
