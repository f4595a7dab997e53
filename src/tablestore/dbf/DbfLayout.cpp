/*
 * Turns DBF header bytes into a DbfLayout and back, and lays out new tables from field
 * definitions. parseLayout checks an existing header and works out record offsets and flag bits;
 * buildLayout makes the same structure for a new table, which headerBytes and blankRecord then
 * render as bytes. Both walk the fields in order with a running record offset and a running flag
 * bit, so field order decides where values and bits lie.
 */
#include "tablestore/dbf/DbfLayout.h"

#include "tablestore/io/Bytes.h"
#include "tablestore/io/Errors.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cctype>

namespace cofferly::tablestore {

namespace {

bool knownVersion(std::uint8_t v) {
    return v == 0x03 || v == 0xF5 || (v >= 0x30 && v <= 0x32);
}

bool isMemoLike(FieldType t) {
    return t == FieldType::Memo || t == FieldType::General || t == FieldType::Blob;
}

// Fixed widths of the types whose width the type decides.
int fixedWidth(FieldType t, bool newer) {
    // A result of 0 means the width comes from the definition or the descriptor. Memo-like fields
    // hold a block number, 4 bytes in newer tables and 10 characters in older ones.
    switch (t) {
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Currency:
    case FieldType::Double:
        return 8;
    case FieldType::Logical:
        return 1;
    case FieldType::Integer:
        return 4;
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob:
        return newer ? 4 : 10;
    default:
        return 0;
    }
}

} // namespace

bool DbfLayout::hasMemoFields() const {
    return std::any_of(fields.begin(), fields.end(),
                       [](const FieldLayout& f) { return isMemoLike(f.def.type); });
}

bool DbfLayout::hasAutoinc() const {
    return std::any_of(fields.begin(), fields.end(),
                       [](const FieldLayout& f) { return f.def.autoinc; });
}

// Checks run in the order the values are needed: a length is compared with the buffer before the
// bytes it covers are read. Record offsets are summed from the widths; the displacement stored in
// the descriptor is not read.
DbfLayout parseLayout(const std::string& header, std::uint64_t fileSize, const std::string& path) {
    const auto* h = reinterpret_cast<const unsigned char*>(header.data());
    if (header.size() < kDbfHeaderSize)
        reportCorruption(err::kNotATable, path, "file shorter than a table header");
    DbfLayout l;
    l.version = h[0];
    if (!knownVersion(l.version))
        reportCorruption(err::kNotATable, path, "unknown version byte");
    l.recordCount = bytes::le32(h + 4);
    l.headerLength = bytes::le16(h + 8);
    l.recordLength = bytes::le16(h + 10);
    l.tableFlags = h[28];
    l.codePageMark = h[29];
    // The smallest header is 33 bytes, 32 plus the terminator. Comparing with header.size() as
    // well keeps the descriptor loop inside the buffer when the caller passed fewer bytes than the
    // header claims.
    if (l.headerLength < kDbfHeaderSize + 1 || l.headerLength > fileSize ||
        header.size() < l.headerLength)
        reportCorruption(err::kNotATable, path, "header length out of range");
    if (l.recordLength < 2)
        reportCorruption(err::kNotATable, path, "record length out of range");

    const bool newer = l.newer();
    std::uint32_t offset = 1;
    int bit = 0;
    bool terminated = false;
    for (std::size_t pos = kDbfHeaderSize; pos < l.headerLength; pos += kDescriptorSize) {
        if (h[pos] == 0x0D) {
            terminated = true;
            break;
        }
        // A descriptor cut off by the header length ends the loop with terminated still false,
        // which is reported below.
        if (pos + kDescriptorSize > l.headerLength)
            break;
        const unsigned char* d = h + pos;
        std::string name(reinterpret_cast<const char*>(d), 11);
        // A name that fills its 11 bytes has no NUL; find then returns npos and min keeps the
        // length at 11.
        name.resize(std::min(name.find('\0'), std::size_t{11}));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        const char letter = static_cast<char>(d[11]);
        const int width = d[16];
        if (width == 0)
            reportCorruption(err::kNotATable, path, "field " + name + " has width 0");
        // Keeps each field inside recordLength, which the codec relies on when it addresses a
        // record by offset and width.
        if (offset + static_cast<std::uint32_t>(width) > l.recordLength)
            reportCorruption(err::kNotATable, path, "fields overrun the record length");
        const std::uint8_t flags = newer ? d[18] : 0;
        // The bitmap takes up record space but is kept out of fields; its place is remembered for
        // the null and length bits.
        if (letter == '0') { // `_NullFlags`
            l.nullFlagsOffset = static_cast<int>(offset);
            l.nullFlagsWidth = width;
            offset += static_cast<std::uint32_t>(width);
            continue;
        }
        FieldLayout f;
        f.typeLetter = letter;
        f.def.name = name;
        switch (letter) {
        case 'C':
        case 'N':
        case 'F':
        case 'D':
        case 'L':
        case 'M':
        case 'T':
        case 'I':
        case 'Y':
        case 'B':
        case 'V':
        case 'Q':
        case 'G':
        case 'W':
            f.def.type = static_cast<FieldType>(letter);
            break;
        case 'P':
            f.def.type = FieldType::General;
            break;
        default:
            reportCorruption(err::kNotATable, path,
                             std::string("field ") + name + " has unknown type '" + letter + "'");
        }
        if (!newer && !(letter == 'C' || letter == 'N' || letter == 'F' || letter == 'D' ||
                        letter == 'L' || letter == 'M' || letter == 'G' || letter == 'P'))
            reportCorruption(err::kNotATable, path,
                             "field " + name + " has a type the older version lacks");
        const int fixed = fixedWidth(f.def.type, newer);
        const bool memo = isMemoLike(f.def.type);
        // Memo-like fields may be 4 or 10 wide in either version; memoBlock picks the binary or
        // the text form by that width.
        if (fixed != 0 && width != fixed && !(memo && (width == 4 || width == 10)))
            reportCorruption(err::kNotATable, path,
                             "field " + name + " has a width its type does not allow");
        f.def.width = width;
        f.def.decimals = d[17];
        if ((letter == 'N' || letter == 'F') && f.def.decimals >= width)
            reportCorruption(err::kNotATable, path,
                             "field " + name + " is " + letter + "(" + std::to_string(width) + "," +
                                 std::to_string(f.def.decimals) +
                                 "): more decimals than its width holds");
        f.flags = flags;
        f.def.nullable = (flags & 0x02) != 0;
        f.def.binary = (flags & 0x04) != 0;
        f.def.autoinc = (flags & 0x08) != 0 && letter == 'I';
        f.autoNext = bytes::le32(d + 19);
        f.autoStep = d[23];
        f.offset = offset;
        f.descriptorPos = pos;
        // For a nullable V field followed by a nullable C field, V gets length bit 0 and null bit
        // 1, and C gets null bit 2.
        if (newer) {
            if (letter == 'V' || letter == 'Q')
                f.lengthBit = bit++;
            if (f.def.nullable)
                f.nullBit = bit++;
        }
        offset += static_cast<std::uint32_t>(width);
        l.fields.push_back(f);
    }
    if (!terminated)
        reportCorruption(err::kNotATable, path, "field descriptors are not terminated");
    if (l.fields.empty())
        reportCorruption(err::kNotATable, path, "table has no fields");
    // Lengths that disagree with the descriptors would shift every record.
    if (offset != l.recordLength)
        reportCorruption(err::kNotATable, path,
                         "record length " + std::to_string(l.recordLength) +
                             " does not match the fields (" + std::to_string(offset) + ")");
    {
        // After the terminator: nothing, a 0x00 some writers add, and for the
        // newer versions the 263-byte backlink.
        const std::size_t end =
            kDbfHeaderSize + (l.fields.size() + (l.nullFlagsOffset >= 0)) * kDescriptorSize + 1;
        // With three fields and no bitmap, end is 32 + 3 * 32 + 1 = 129, so the accepted lengths
        // are 129, 130 and 392.
        const std::size_t len = l.headerLength;
        if (len != end && len != end + 1 && len != end + 263)
            reportCorruption(err::kNotATable, path,
                             "header length " + std::to_string(len) +
                                 " does not match the field descriptors (" + std::to_string(end) +
                                 (newer ? " + 263" : "") + ")");
    }
    // A one-byte bitmap holds 8 flags; with 9 handed out the condition is met and none of them is
    // used.
    if (bit > 0 && (l.nullFlagsOffset < 0 || bit > 8 * l.nullFlagsWidth)) {
        // Flags promise NULL or length bits but the bitmap is missing or too
        // short: read the fields as plain, non-null ones.
        for (auto& f : l.fields) {
            // -1 makes the codec skip the bitmap, so a V or Q field is then read at its full
            // width.
            f.nullBit = -1;
            f.lengthBit = -1;
            f.def.nullable = false;
        }
    }
    // Copied last so that defs show the nullable values as they stand after the step above.
    for (const auto& f : l.fields)
        l.defs.push_back(f.def);
    return l;
}

// Normalises the definitions as it goes: names become upper case, fixed widths and decimals
// replace the caller's, and binary is switched on where the type implies it. The result carries
// these values in both fields and defs.
DbfLayout buildLayout(const std::vector<FieldDef>& fields, bool structuralIndex,
                      const std::string& path) {
    if (fields.empty() || fields.size() > 255)
        fail(err::kWriteError, path, "create", "a table needs 1 to 255 fields");
    DbfLayout l;
    l.version = 0x30;
    l.codePageMark = 0x03;
    l.tableFlags = structuralIndex ? kFlagStructuralIndex : 0;
    std::uint32_t offset = 1;
    int bit = 0;
    std::vector<std::string> seen;
    bool wideTypes = false;
    for (const auto& in : fields) {
        FieldLayout f;
        f.def = in;
        std::string& name = f.def.name;
        name = text::upperAscii(name);
        // Ten characters at most, so the 11-byte name in the descriptor keeps a closing NUL.
        const bool nameOk = !name.empty() && name.size() <= 10 &&
                            (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                            std::all_of(name.begin(), name.end(), [](unsigned char c) {
                                return std::isalnum(c) || c == '_';
                            });
        if (!nameOk)
            fail(err::kWriteError, path, "create", "invalid field name '" + in.name + "'");
        // Compared after upper-casing, so "Id" and "ID" clash.
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            fail(err::kWriteError, path, "create", "field name used twice: " + name);
        seen.push_back(name);
        f.typeLetter = static_cast<char>(in.type);
        const int fixed = fixedWidth(in.type, true);
        if (fixed)
            f.def.width = fixed;
        switch (in.type) {
        case FieldType::Character:
        case FieldType::Varchar:
        case FieldType::Varbinary:
            if (f.def.width < 1 || f.def.width > 254)
                fail(err::kWriteError, path, "create",
                     "field " + name + " needs a width of 1 to 254");
            f.def.decimals = 0;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            // Decimals need room for the point and one digit before it: a width of 8 allows up to
            // 6 decimals, as in 1.234567.
            if (f.def.width < 1 || f.def.width > 20 || f.def.decimals < 0 ||
                (f.def.decimals > 0 && f.def.decimals > f.def.width - 2))
                fail(err::kWriteError, path, "create",
                     "field " + name + " has an invalid width or decimals");
            break;
        case FieldType::Currency:
            f.def.decimals = 4;
            break;
        case FieldType::Double:
            f.def.decimals = std::clamp(f.def.decimals, 0, 18);
            break;
        default:
            f.def.decimals = 0;
            break;
        }
        if (f.def.autoinc && in.type != FieldType::Integer)
            fail(err::kWriteError, path, "create", "only integer fields autoincrement: " + name);
        f.flags = 0;
        if (f.def.nullable)
            f.flags |= 0x02;
        // These types hold raw bytes, so the flag is set even if the caller left it off.
        if (in.type == FieldType::Integer || in.type == FieldType::Currency ||
            in.type == FieldType::Double || in.type == FieldType::DateTime ||
            in.type == FieldType::Varbinary || in.type == FieldType::Blob)
            f.def.binary = true;
        if (f.def.binary)
            f.flags |= 0x04;
        if (f.def.autoinc) {
            f.flags |= 0x0C;
            f.autoNext = 1;
            f.autoStep = 1;
        }
        if (in.type == FieldType::Varchar || in.type == FieldType::Varbinary ||
            in.type == FieldType::Blob)
            wideTypes = true;
        // The length bit comes before the null bit, the order parseLayout uses; swapping them here
        // would make a new table read back with the wrong bits.
        if (in.type == FieldType::Varchar || in.type == FieldType::Varbinary)
            f.lengthBit = bit++;
        if (f.def.nullable)
            f.nullBit = bit++;
        f.offset = offset;
        offset += static_cast<std::uint32_t>(f.def.width);
        l.fields.push_back(f);
    }
    // Varchar, Varbinary or Blob fields outrank autoincrement: a table with both gets 0x32.
    l.version = wideTypes ? 0x32 : l.hasAutoinc() ? 0x31 : 0x30;
    std::size_t nDesc = l.fields.size();
    if (bit > 0) {
        l.nullFlagsOffset = static_cast<int>(offset);
        // Rounded up to whole bytes: 8 bits need 1 byte, 9 need 2.
        l.nullFlagsWidth = (bit + 7) / 8;
        offset += static_cast<std::uint32_t>(l.nullFlagsWidth);
        ++nDesc;
    }
    // Checked while offset is still 32 bits wide; the cast to 16 bits below would otherwise wrap.
    if (offset > 65535)
        fail(err::kWriteError, path, "create", "record longer than 65535 bytes");
    l.recordLength = static_cast<std::uint16_t>(offset);
    l.headerLength =
        static_cast<std::uint16_t>(kDbfHeaderSize + kDescriptorSize * nDesc + 1 + kBacklinkSize);
    for (std::size_t i = 0; i < l.fields.size(); ++i)
        l.fields[i].descriptorPos = kDbfHeaderSize + kDescriptorSize * i;
    if (l.hasMemoFields())
        l.tableFlags |= kFlagMemo;
    for (const auto& f : l.fields)
        l.defs.push_back(f.def);
    return l;
}

// The buffer starts as zeros, so bytes not set below, among them the update date, the name padding
// and the backlink after the terminator, stay zero. headerLength must cover the descriptors
// written, as buildLayout arranges.
std::string headerBytes(const DbfLayout& l) {
    std::string out(l.headerLength, '\0');
    auto* h = reinterpret_cast<unsigned char*>(out.data());
    h[0] = l.version;
    bytes::putLe32(h + 4, l.recordCount);
    bytes::putLe16(h + 8, l.headerLength);
    bytes::putLe16(h + 10, l.recordLength);
    h[28] = l.tableFlags;
    h[29] = l.codePageMark;
    std::size_t pos = kDbfHeaderSize;
    // Writes one descriptor at pos and moves pos on, so the calls must follow the descriptor order
    // of the table.
    auto put = [&](const std::string& name, char letter, std::uint32_t off, int width, int dec,
                   std::uint8_t flags, std::uint32_t next, std::uint8_t step) {
        unsigned char* d = h + pos;
        std::copy_n(name.data(), std::min<std::size_t>(name.size(), 10), d);
        d[11] = static_cast<unsigned char>(letter);
        bytes::putLe32(d + 12, off);
        d[16] = static_cast<unsigned char>(width);
        d[17] = static_cast<unsigned char>(dec);
        d[18] = flags;
        bytes::putLe32(d + 19, next);
        d[23] = step;
        pos += kDescriptorSize;
    };
    for (const auto& f : l.fields)
        put(f.def.name, f.typeLetter, f.offset, f.def.width, f.def.decimals, f.flags, f.autoNext,
            f.autoStep);
    // The bitmap's descriptor comes after the fields, matching its place at the end of a record
    // laid out by buildLayout. Flags 0x05 mark it as system and binary.
    if (l.nullFlagsOffset >= 0)
        put("_NullFlags", '0', static_cast<std::uint32_t>(l.nullFlagsOffset), l.nullFlagsWidth, 0,
            0x05, 0, 0);
    h[pos] = 0x0D;
    return out;
}

std::string blankRecord(const DbfLayout& l) {
    // Spaces also make byte 0 the active mark.
    std::string rec(l.recordLength, ' ');
    for (const auto& f : l.fields) {
        char fill = ' ';
        switch (f.def.type) {
        case FieldType::Integer:
        case FieldType::Currency:
        case FieldType::Double:
        case FieldType::DateTime:
        case FieldType::Varbinary:
            fill = '\0';
            break;
        case FieldType::Memo:
        case FieldType::General:
        case FieldType::Blob:
            // A 4-byte block number is blank as zero, a text one as spaces; memoBlock reads both
            // as block 0.
            fill = f.def.width == 4 ? '\0' : ' ';
            break;
        default:
            break;
        }
        std::fill_n(rec.begin() + f.offset, f.def.width, fill);
        if (f.def.type == FieldType::Logical)
            rec[f.offset] = 'F';
    }
    if (l.nullFlagsOffset >= 0) {
        // Clearing the bitmap makes the record non-null; the length bits have to be set after
        // this, or they would be lost.
        std::fill_n(rec.begin() + l.nullFlagsOffset, l.nullFlagsWidth, '\0');
        // Blank V/Q values are empty strings: length bit set, length byte 0.
        for (const auto& f : l.fields) {
            if (f.lengthBit >= 0) {
                rec[static_cast<std::size_t>(l.nullFlagsOffset + f.lengthBit / 8)] |=
                    static_cast<char>(1 << (f.lengthBit % 8));
                rec[f.offset + static_cast<std::size_t>(f.def.width) - 1] = '\0';
            }
        }
    }
    return rec;
}

} // namespace cofferly::tablestore
