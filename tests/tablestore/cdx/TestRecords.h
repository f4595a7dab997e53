/*
 * Loads a whole DBF file into memory, cuts it into raw record strings and decodes those into typed
 * values that index code can read through RecordView. TestDbf::read() parses the header into field
 * definitions, offsets and null bits, which value() then needs to decode one field of one record.
 * memRecords() runs value() over every field of every record to build MemRecord objects, and
 * sourceOf() wraps such a list in a function that feeds it to a visitor.
 */
#pragma once
// Records for index tests: an in-memory record list, and a minimal reader of
// DBF record bytes (enough field types to evaluate the fixtures' keys). It is
// independent of the table implementation so index tests fail only for
// index faults.
#include "tablestore/expr/KeyExpression.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace cofferly::tablestore::cdxtest {

// Holds its values decoded, in field order; the record number is fixed at construction, while
// values and the deletion mark can be changed in place afterwards.
class MemRecord final : public RecordView {
public:
    MemRecord(std::uint32_t recNo, std::vector<FieldValue> values, bool deleted = false)
        : m_recNo(recNo), m_values(std::move(values)), m_deleted(deleted) {}
    FieldValue fieldValue(int index) const override {
        // at() makes an index outside the record throw instead of reading past the values.
        return m_values.at(static_cast<std::size_t>(index));
    }
    bool isDeleted() const override { return m_deleted; }
    std::uint32_t recNo() const override { return m_recNo; }
    std::vector<FieldValue>& values() { return m_values; }
    void setDeleted(bool d) { m_deleted = d; }

private:
    std::uint32_t m_recNo;
    std::vector<FieldValue> m_values;
    bool m_deleted;
};

// fields, offsets and nullBits run in parallel, one element per visible field; the null flags
// column is in none of them.
struct TestDbf {
    std::vector<FieldDef> fields;
    // Counted from the deletion flag at byte 0, so the first column starts at 1.
    std::vector<std::size_t> offsets;
    // The field's bit number in the null flags column, or -1 when the field is not nullable.
    std::vector<int> nullBits;
    int nullFlagsOffset = -1;
    int codePage = 0;
    std::vector<std::string> records; // raw bytes, deletion flag first

    static TestDbf read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open " + path);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto u8 = [&](std::size_t o) { return static_cast<unsigned char>(b.at(o)); };
        auto le16 = [&](std::size_t o) { return u8(o) | (u8(o + 1) << 8); };
        auto le32 = [&](std::size_t o) {
            // Each byte is widened to unsigned before the shift, as a byte of 0x80 or more shifted
            // by 24 would not fit a signed int.
            return std::uint32_t(u8(o)) | (std::uint32_t(u8(o + 1)) << 8) |
                   (std::uint32_t(u8(o + 2)) << 16) | (std::uint32_t(u8(o + 3)) << 24);
        };
        TestDbf t;
        std::uint32_t count = le32(4);
        std::size_t hdrLen = static_cast<std::size_t>(le16(8)),
                    recLen = static_cast<std::size_t>(le16(10));
        t.codePage = u8(29);
        std::size_t off = 1;
        int bit = 0;
        // Descriptors are 32 bytes each, after a 32-byte header; the list ends at the 0x0D byte or
        // at the header length, whichever comes first.
        for (std::size_t d = 32; d + 32 <= hdrLen && u8(d) != 0x0D; d += 32) {
            // A name that fills all 11 bytes has no terminating zero, hence the bounded length.
            std::string name(b.data() + d, strnlen(b.data() + d, 11));
            char type = b[d + 11];
            int width = u8(d + 16), flags = u8(d + 18);
            // This column is not a visible field, but its width must still be added or the offsets
            // of later columns would be wrong.
            if (type == '0') {
                t.nullFlagsOffset = static_cast<int>(off);
                off += static_cast<std::size_t>(width);
                continue;
            }
            FieldDef f;
            f.name = name;
            f.type = static_cast<FieldType>(type == 'P' ? 'G' : type);
            f.width = width;
            f.decimals = u8(d + 17);
            f.nullable = (flags & 0x02) != 0;
            // These types take a bit ahead of their null bit, nullable or not. If the first field
            // is a nullable V, it uses bit 0 for the length and bit 1 for null, and the next
            // nullable N field gets bit 2.
            if (type == 'V' || type == 'Q')
                ++bit; // length bit
            t.nullBits.push_back(f.nullable ? bit++ : -1);
            t.fields.push_back(f);
            t.offsets.push_back(off);
            off += static_cast<std::size_t>(width);
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            std::size_t o = hdrLen + i * recLen;
            // A header count larger than the file holds ends the list at the last whole record.
            if (o + recLen > b.size())
                break;
            t.records.push_back(b.substr(o, recLen));
        }
        return t;
    }

    FieldValue value(const std::string& rec, std::size_t i) const {
        const FieldDef& f = fields[i];
        if (nullBits[i] >= 0 && nullFlagsOffset >= 0) {
            // Bit 9, for example, is in the second byte of the column, under mask 2.
            auto byte = static_cast<unsigned char>(
                rec[static_cast<std::size_t>(nullFlagsOffset + nullBits[i] / 8)]);
            if (byte & (1 << (nullBits[i] % 8)))
                return Null{};
        }
        std::string raw = rec.substr(offsets[i], static_cast<std::size_t>(f.width));
        auto le = [&](int n) {
            std::uint64_t v = 0;
            // Goes from the highest byte down, since the lowest is stored first: bytes 01 02 give
            // 2, then 2 * 256 + 1 = 513.
            for (int k = n - 1; k >= 0; --k)
                v = (v << 8) | static_cast<unsigned char>(raw[static_cast<std::size_t>(k)]);
            return v;
        };
        switch (f.type) {
        case FieldType::Numeric:
        case FieldType::Float:
            return Decimal::parse(raw).value_or(Decimal());
        case FieldType::Integer:
            // The cast to 32 bits signed restores negative numbers: FF FF FF FF becomes -1.
            return Decimal::fromInt(static_cast<std::int32_t>(le(4)));
        case FieldType::Currency:
            // Stored as a whole number of ten-thousandths, so 12345 stands for 1.2345.
            return Decimal(static_cast<std::int64_t>(le(8)), 4);
        case FieldType::Double: {
            double d;
            std::uint64_t u = le(8);
            std::memcpy(&d, &u, 8);
            return Decimal::fromDouble(d).value_or(Decimal());
        }
        case FieldType::Date:
            return cofferly::Date::fromDtos(raw);
        case FieldType::DateTime: {
            auto jd = static_cast<std::int32_t>(le(4));
            // Read as one 64-bit number, the day is in the low four bytes and the time of day in
            // the high four, which the shift by 32 takes out.
            std::uint64_t all = le(8);
            // Day 0 marks an empty value and must not go through the Julian conversion.
            if (jd == 0)
                return cofferly::DateTime();
            return cofferly::DateTime::fromParts(cofferly::Date::fromJulian(jd),
                                                 static_cast<std::int32_t>(all >> 32));
        }
        case FieldType::Logical:
            return raw == "T" || raw == "t" || raw == "Y" || raw == "y";
        case FieldType::Memo:
        case FieldType::General:
        case FieldType::Blob:
            // The memo file is not read, so a key built on such a field sees an empty string.
            return std::string();
        default:
            return raw;
        }
    }

    std::vector<MemRecord> memRecords() const {
        std::vector<MemRecord> out;
        for (std::size_t r = 0; r < records.size(); ++r) {
            std::vector<FieldValue> vals;
            for (std::size_t i = 0; i < fields.size(); ++i)
                vals.push_back(value(records[r], i));
            // Record numbers start at 1, so records[0] becomes record 1. Deleted records stay in
            // the list, only marked, which keeps the numbers in step with the file.
            out.emplace_back(static_cast<std::uint32_t>(r + 1), std::move(vals),
                             records[r][0] == '*');
        }
        return out;
    }
};

// A record source over a vector of records, for rebuild() and verify().
template <class Records> auto sourceOf(const Records& recs) {
    // Captures the list by reference: it must outlive the returned function, and later changes to
    // it are seen. Each call walks the list from the start.
    return [&recs](const std::function<void(const RecordView&)>& visit) {
        for (const auto& r : recs)
            visit(r);
    };
}

} // namespace cofferly::tablestore::cdxtest
