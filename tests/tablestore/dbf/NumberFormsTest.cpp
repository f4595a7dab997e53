// The two readers of N and F fields agree on every width and scale a field
// can have: the one a pass uses (decodeNumber, with its fixed-form reader)
// and the one a cursor uses (decodeField). Each field is the last bytes of
// its own allocation, at every alignment, so that a read past the field's
// end is caught by the address sanitizer.

#include "TestSupport.h"

#include "tablestore/dbf/CodePage.h"
#include "tablestore/dbf/DbfLayout.h"
#include "tablestore/dbf/FieldCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>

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

TEST(NumberForms, PassAndCursorReadEveryFieldShapeAlike) {
    std::mt19937 rng(77);
    const std::string alphabet = " -.0123456789e+x";
    int values = 0;
    for (int width = 1; width <= 20; ++width) {
        for (int decimals = 0; decimals <= std::min(15, width - 1); ++decimals) {
            for (FieldType type : {FieldType::Numeric, FieldType::Float}) {
                DbfLayout l = buildLayout({fieldDef("amount", type, width)}, false, "n.dbf");
                l.fields[0].def.decimals = decimals;
                const FieldLayout& f = l.fields[0];
                const CodePage& cp = *CodePage::forMark(l.codePageMark);
                const auto w = static_cast<std::size_t>(width);
                ASSERT_EQ(f.offset + w, l.recordLength); // the field ends the record
                std::vector<std::string> texts = textsFor(w, static_cast<std::size_t>(decimals));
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
                    std::string rec = blankRecord(l);
                    rec.replace(f.offset, w, bytes);
                    std::memcpy(block.get() + shift, rec.data(), len);
                    const std::string_view view(block.get() + shift, len);
                    const Read pass = readWith([&] { return decodeNumber(l, f, view, "n.dbf"); });
                    const Read cursor = readWith([&] {
                        return std::get<Decimal>(
                            decodeField(l, f, view, cp, nullptr, false, "n.dbf"));
                    });
                    ASSERT_EQ(pass.failure, cursor.failure);
                    ASSERT_EQ(pass.value.has_value(), cursor.value.has_value());
                    if (pass.value) {
                        ASSERT_EQ(pass.value->units(), cursor.value->units());
                        ASSERT_EQ(pass.value->scale(), cursor.value->scale());
                        ++values;
                    } else {
                        ASSERT_TRUE(pass.failure == err::kNotATable ||
                                    pass.failure == err::kNumericOverflow)
                            << pass.failure;
                    }
                }
            }
        }
    }
    EXPECT_GT(values, 1000);
}

} // namespace
} // namespace cofferly::tablestore::test
