// The readers of N and F fields agree on every width and scale a field can
// have: a pass's record (ScanRecord, which reads the fixed form inline with
// loads beside a narrow field), decodeNumber, and the one a cursor uses
// (decodeField). Each record is the last bytes of its own allocation, at
// every alignment, so that a read past the record's end is caught by the
// address sanitizer; the field stands first, last and between others, and
// alone in a record narrower than eight bytes.

#include "TestSupport.h"

#include "tablestore/dbf/CodePage.h"
#include "tablestore/dbf/DbfLayout.h"
#include "tablestore/dbf/FieldCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <utility>

namespace cofferly::tablestore::test {
namespace {

struct Read {
    std::optional<Decimal> value;
    int failure = 0;
};

template <typename F> Read readWith(F read) {
    Read r;
    try {
        r.value = read();
    } catch (const Failure& f) {
        r.failure = f.number();
    }
    return r;
}

// Field texts for width w and d decimals: the fixed form at its limits, and
// every way a byte can stand off it. Each is cut or blank-padded on the left
// to the width.
std::vector<std::string> textsFor(std::size_t w, std::size_t d) {
    const std::size_t whole = d > 0 && d < w ? w - d - 1 : w;
    const std::string frac = d > 0 ? "." + std::string(d, '7') : "";
    std::vector<std::string> t = {
        "", // all blanks
        "0",
        "-0",
        "-.5",
        ".5",
        "-",
        ".",
        "-.",
        "5.",                                                     // short forms
        std::string(whole, '9') + frac,                           // every digit used
        "-" + std::string(whole > 0 ? whole - 1 : 0, '9') + frac, // '-' in the first byte
        std::string(whole, '0') + frac,                           // leading zeros
        "-0" + frac,
        "1" + frac,
        "-1" + frac,
        "12" + frac + " ", // a trailing blank
        "1-2" + frac,
        "5-" + frac,
        "- 5" + frac,
        "--5" + frac,
        "+5" + frac, // signs
        "1 2" + frac,
        "12" + frac + "-",
        std::string(1, '\0') + "5" + frac,
        "1e3",
        "-9e30",
        "9e99",
        "*****",
        "1.2.3",
    };
    if (d > 0) {
        // The point one byte early or late, or missing.
        t.push_back("12" + std::string(d, '3') + "." + "4");
        t.push_back("1.2" + std::string(d, '3'));
        t.push_back("12" + std::string(d, '3'));
    }
    for (std::string& s : t) {
        if (s.size() > w)
            s.erase(0, s.size() - w);
        s.insert(0, w - s.size(), ' ');
    }
    return t;
}

// The general reader a ScanRecord falls back on, as a table's scan gives it.
class NumberReader final : public ScanReader {
public:
    explicit NumberReader(const DbfLayout& l) : m_l(l) {}
    FieldValue value(std::string_view, int) const override { return Null{}; }
    bool isNull(std::string_view, int) const override { return false; }
    Decimal number(std::string_view rec, int field) const override {
        return decodeNumber(m_l, m_l.fields[static_cast<std::size_t>(field)], rec, "n.dbf");
    }
    cofferly::Date date(std::string_view rec, int field) const override {
        const FieldValue v =
            decodeField(m_l, m_l.fields[static_cast<std::size_t>(field)], rec,
                        *CodePage::forMark(m_l.codePageMark), nullptr, true, "n.dbf");
        const auto* d = std::get_if<cofferly::Date>(&v);
        return d ? *d : cofferly::Date();
    }
    std::string_view bytes(std::string_view, int) const override { return {}; }

private:
    const DbfLayout& m_l;
};

// The field alone, or with a text field of `before` bytes before it and one
// of `after` bytes after it.
DbfLayout layoutWith(FieldType type, int width, int decimals, int before, int after) {
    std::vector<FieldDef> defs;
    if (before > 0)
        defs.push_back(fieldDef("pre", FieldType::Character, before));
    defs.push_back(fieldDef("amount", type, width));
    if (after > 0)
        defs.push_back(fieldDef("post", FieldType::Character, after));
    DbfLayout l = buildLayout(defs, false, "n.dbf");
    l.fields[before > 0 ? 1 : 0].def.decimals = decimals;
    return l;
}

TEST(NumberForms, PassAndCursorReadEveryFieldShapeAlike) {
    std::mt19937 rng(77);
    const std::string alphabet = " -.0123456789e+x";
    int values = 0;
    for (int width = 1; width <= 20; ++width) {
        for (int decimals = 0; decimals <= std::min(15, width - 1); ++decimals) {
            for (FieldType type : {FieldType::Numeric, FieldType::Float}) {
                for (auto [before, after] :
                     {std::pair{0, 0}, std::pair{9, 0}, std::pair{0, 9}, std::pair{3, 5}}) {
                    const DbfLayout l = layoutWith(type, width, decimals, before, after);
                    const int index = before > 0 ? 1 : 0;
                    const FieldLayout& f = l.fields[static_cast<std::size_t>(index)];
                    const CodePage& cp = *CodePage::forMark(l.codePageMark);
                    const auto w = static_cast<std::size_t>(width);
                    const std::vector<ScanField> plan = scanFields(l);
                    const NumberReader reader(l);
                    ScanRecord row(reader, plan.data(), plan.size());
                    std::vector<std::string> texts =
                        textsFor(w, static_cast<std::size_t>(decimals));
                    for (int i = 0; i < 12; ++i) { // a few fixed-form texts with one byte changed
                        std::string s = texts[9 + static_cast<std::size_t>(i) % 6];
                        s[rng() % w] = alphabet[rng() % alphabet.size()];
                        texts.push_back(s);
                    }
                    for (const std::string& bytes : texts) {
                        SCOPED_TRACE("N(" + std::to_string(width) + "," + std::to_string(decimals) +
                                     ") '" + bytes + "'");
                        const std::size_t shift = rng() % 8; // the record's alignment
                        const std::size_t len = l.recordLength;
                        std::unique_ptr<char[]> block(new char[shift + len]);
                        // The neighbours hold digits: a reader that takes one of
                        // their bytes for the field's reads another number.
                        std::string rec(len, '7');
                        rec[0] = ' ';
                        rec.replace(f.offset, w, bytes);
                        std::memcpy(block.get() + shift, rec.data(), len);
                        const std::string_view view(block.get() + shift, len);
                        row.at(view, 1);
                        const Read scan = readWith([&] { return row.number(index); });
                        const Read pass =
                            readWith([&] { return decodeNumber(l, f, view, "n.dbf"); });
                        const Read cursor = readWith([&] {
                            return std::get<Decimal>(
                                decodeField(l, f, view, cp, nullptr, false, "n.dbf"));
                        });
                        for (const Read* r : {&scan, &pass}) {
                            ASSERT_EQ(r->failure, cursor.failure);
                            ASSERT_EQ(r->value.has_value(), cursor.value.has_value());
                            if (r->value) {
                                ASSERT_EQ(r->value->units(), cursor.value->units());
                                ASSERT_EQ(r->value->scale(), cursor.value->scale());
                            } else {
                                ASSERT_TRUE(r->failure == err::kNotATable ||
                                            r->failure == err::kNumericOverflow)
                                    << r->failure;
                            }
                        }
                        if (scan.value)
                            ++values;
                    }
                }
            }
        }
    }
    EXPECT_GT(values, 1000);
}

// A D field read inline by a pass gives the cursor's date for every kind of
// bytes: a date, blanks, and bytes that are no date (empty, never another
// date).
TEST(NumberForms, PassAndCursorReadDateFieldsAlike) {
    const DbfLayout l = buildLayout(
        {fieldDef("pre", FieldType::Character, 3), fieldDef("effdt", FieldType::Date, 8)}, false,
        "n.dbf");
    const std::vector<ScanField> plan = scanFields(l);
    ASSERT_EQ(plan[1].form, ScanField::Form::Date);
    const NumberReader reader(l);
    ScanRecord row(reader, plan.data(), plan.size());
    const CodePage& cp = *CodePage::forMark(l.codePageMark);
    for (const char* bytes :
         {"20260615", "00010101", "99991231", "20240229", "        ", "20230229", "20261301",
          "20260632", "00000101", "2026 615", "2026061 ", "-2026061", "2026O615", "20260\t15"}) {
        std::string rec = blankRecord(l);
        rec.replace(l.fields[1].offset, 8, std::string(bytes, 8));
        std::unique_ptr<char[]> block(new char[rec.size()]);
        std::memcpy(block.get(), rec.data(), rec.size());
        row.at(std::string_view(block.get(), rec.size()), 1);
        const FieldValue cursor = decodeField(l, l.fields[1], rec, cp, nullptr, false, "n.dbf");
        EXPECT_EQ(row.date(1), std::get<cofferly::Date>(cursor)) << bytes;
    }
    const std::string blank = blankRecord(l);
    row.at(blank, 1);
    EXPECT_TRUE(row.date(1).isEmpty());
}

} // namespace
} // namespace cofferly::tablestore::test
