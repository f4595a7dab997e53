// Key expressions: compilation against a table's fields, evaluation, and the
// key encodings whose byte order is the sort order.
#include "tablestore/expr/KeyExpression.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cofferly;
using namespace cofferly::tablestore;

namespace {

// Keys hold bytes that don't print, so they are compared as hex to keep failures readable. The
// loop variable is unsigned because a negative char would give a negative index into the digits.
std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string r;
    for (unsigned char c : s) {
        r.push_back(d[c >> 4]);
        r.push_back(d[c & 15]);
    }
    return r;
}

// A record held in memory, so expressions can be evaluated without a table file. Values are found
// by position and must follow the order of the field list the expression was compiled against;
// at() throws if the list is too short.
class Rec final : public RecordView {
public:
    explicit Rec(std::vector<FieldValue> v, bool deleted = false, std::uint32_t recno = 1)
        : m_v(std::move(v)), m_deleted(deleted), m_recno(recno) {}
    FieldValue fieldValue(int i) const override { return m_v.at(static_cast<std::size_t>(i)); }
    bool isDeleted() const override { return m_deleted; }
    std::uint32_t recNo() const override { return m_recno; }

private:
    std::vector<FieldValue> m_v;
    bool m_deleted;
    std::uint32_t m_recno;
};

FieldDef fd(const char* name, FieldType t, int w, int dec = 0, bool nullable = false) {
    FieldDef f;
    f.name = name;
    f.type = t;
    f.width = w;
    f.decimals = dec;
    f.nullable = nullable;
    return f;
}

// A transactions-like table: the shape of the suite's compound keys.
const std::vector<FieldDef> kTrans = {
    fd("BANKNO", FieldType::Numeric, 5),
    fd("STATNO", FieldType::Numeric, 6),
    fd("CHEQNO", FieldType::Character, 10),
    fd("CHEQDT", FieldType::Date, 8),
    fd("AMOUNT", FieldType::Numeric, 12, 2),
    fd("XTYPE", FieldType::Character, 1),
    fd("CITY", FieldType::Character, 15, 0, true),
    fd("ID", FieldType::Integer, 4),
    fd("PRICE", FieldType::Currency, 8, 4),
    fd("STAMP", FieldType::DateTime, 8),
    fd("NOTES", FieldType::Memo, 4),
    fd("PAID", FieldType::Logical, 1),
};

// One value for each field of kTrans, in the same order. Character values are padded to their
// field width and hold code page bytes, as on disk: \xfc is the ü of Zürich. Decimal takes the
// digits and the number of decimals, so (12345, 2) is 123.45. The record number 42 is what the
// RECNO() case relies on.
Rec transRecord(bool deleted = false) {
    return Rec({Decimal::fromInt(5), Decimal::fromInt(3), std::string("chq 12    "),
                Date::fromYmd(2024, 1, 15), Decimal(12345, 2), std::string("D"),
                std::string("Z\xfcrich         "), Decimal::fromInt(-1), Decimal(323800, 4),
                DateTime(Date::fromYmd(2000, 1, 1), 12, 0, 0), std::string("memo"), true},
               deleted, 42);
}

} // namespace

// Doubles are stored high byte first. A positive one has its sign bit flipped, so 1.0 goes from
// 3ff0... to bff0...; a negative one has all its bits inverted, so -1.0 goes from bff0... to
// 400f.... Integers and currency only flip the sign bit, and currency counts ten-thousandths:
// 32.38 is 323800 = 0x4f0d8. Dates are day numbers encoded as doubles. A nullable key starts with
// 0x80 for a value and is all zeros for NULL.
TEST(KeyEncoding, VectorsFromTheFormatNotes) {
    struct Case {
        const char* name;
        std::string key;
        const char* hex;
    } cases[] = {
        {"double 0", encodeDoubleKey(0.0), "8000000000000000"},
        {"double -0", encodeDoubleKey(-0.0), "8000000000000000"},
        {"double 1", encodeDoubleKey(1.0), "bff0000000000000"},
        {"double -1", encodeDoubleKey(-1.0), "400fffffffffffff"},
        {"decimal 123.45", encodeDecimalKey(Decimal(12345, 2)), "c05edccccccccccd"},
        {"int 1", encodeIntegerKey(1), "80000001"},
        {"int -1", encodeIntegerKey(-1), "7fffffff"},
        {"int min", encodeIntegerKey(INT32_MIN), "00000000"},
        {"date 1996-07-04", encodeDateKey(Date::fromYmd(1996, 7, 4)), "c142b1ae80000000"},
        {"date 2024-01-15", encodeDateKey(Date::fromYmd(2024, 1, 15)), "c142c55280000000"},
        {"empty date", encodeDateKey(Date()), "8000000000000000"},
        {"nullable date", encodeSeekKey(KeyKind::Date, 9, Date::fromYmd(1996, 7, 4), true),
         "80c142b1ae80000000"},
        {"nullable date NULL", encodeSeekKey(KeyKind::Date, 9, Null{}, true), "000000000000000000"},
        {"nullable char ALFKI", encodeSeekKey(KeyKind::Character, 6, std::string("ALFKI"), true),
         "80414c464b49"},
        {"currency 32.38", encodeCurrencyKey(Decimal(3238, 2)), "800000000004f0d8"},
        {"currency -1", encodeCurrencyKey(Decimal::fromInt(-1)), "7fffffffffffd8f0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.key), c.hex) << c.name;
}

TEST(KeyEncoding, ByteOrderIsValueOrder) {
    // The list must stay in ascending order, as only neighbours are compared. It crosses zero in
    // small steps, where a wrong treatment of the sign would show. std::string compares its bytes
    // as unsigned, so 0x80 sorts above 0x7f as the encodings need.
    std::vector<Decimal> nums = {Decimal(-1000000, 0), Decimal(-25, 1),        Decimal(-1, 2),
                                 Decimal(0, 0),        Decimal(1, 2),          Decimal(25, 1),
                                 Decimal(12345, 2),    Decimal(99999999999, 2)};
    for (std::size_t i = 1; i < nums.size(); ++i)
        EXPECT_LT(encodeDecimalKey(nums[i - 1]), encodeDecimalKey(nums[i])) << i;
    std::vector<std::int32_t> ints = {INT32_MIN, -5, -1, 0, 1, 7, INT32_MAX};
    for (std::size_t i = 1; i < ints.size(); ++i)
        EXPECT_LT(encodeIntegerKey(ints[i - 1]), encodeIntegerKey(ints[i])) << ints[i];
    EXPECT_LT(encodeCurrencyKey(Decimal(-1, 4)), encodeCurrencyKey(Decimal(0, 0)));
    // The empty date encodes like zero and therefore sorts before every real date.
    EXPECT_LT(encodeDateKey(Date()), encodeDateKey(Date::fromYmd(1900, 1, 1)));
    // The two times are one second apart across midnight: the day is the whole part of the number
    // and the time its fraction, so the later day must win over the larger fraction.
    EXPECT_LT(encodeDateTimeKey(DateTime(Date::fromYmd(2020, 5, 5), 23, 59, 59)),
              encodeDateTimeKey(DateTime(Date::fromYmd(2020, 5, 6), 0, 0, 0)));
    // The leading byte decides: 0 for NULL against 0x80 for a value, so NULL sorts even before an
    // empty string.
    EXPECT_LT(encodeSeekKey(KeyKind::Character, 6, Null{}, true),
              encodeSeekKey(KeyKind::Character, 6, std::string(""), true));
}

TEST(KeyEncoding, SeekKeysOfCharacterTagsArePrefixes) {
    // A text shorter than the key is not padded with blanks, so it can match every key that begins
    // with it. The next line shows the other side, a text too long for the key being cut to its
    // length.
    EXPECT_EQ(encodeSeekKey(KeyKind::Character, 20, std::string("         5")), "         5");
    EXPECT_EQ(encodeSeekKey(KeyKind::Character, 4, std::string("ABCDEFG")), "ABCD");
    EXPECT_EQ(encodeSeekKey(KeyKind::Numeric, 8, Decimal::fromInt(1)), encodeDoubleKey(1.0));
    EXPECT_EQ(encodeSeekKey(KeyKind::Integer, 4, Decimal::fromInt(-1)), encodeIntegerKey(-1));
    // A value of the wrong type is refused and not converted: the text "1" is no key for a numeric
    // tag. NULL is likewise refused when the key is not nullable.
    EXPECT_THROW(encodeSeekKey(KeyKind::Numeric, 8, std::string("1")), Failure);
    EXPECT_THROW(encodeSeekKey(KeyKind::Date, 8, Null{}), Failure);
}

// Field names and functions match in any case, and a table prefix such as trans. or trans-> is
// accepted. The expected keys follow from transRecord(): bankno*100+statno is 5 * 100 + 3 = 503,
// and the IIF takes its first branch because xtype is 'D'.
TEST(KeyExpression, KeysKindsAndLengths) {
    struct Case {
        const char* expr;
        KeyKind kind;
        // The length is fixed at compile time from the field widths, before any value is known.
        // ALLTRIM therefore keeps the full width of 10 and its result is padded again. A nullable
        // expression has one byte more: UPPER(city) is 15 + 1 = 16.
        int length;
        // The minus operator moves the blanks at the end of its left side to the end of the
        // result. UPPER works on code page bytes, turning \xfc into \xdc.
        std::string key;
    } cases[] = {
        {"STR(bankno)+STR(statno)", KeyKind::Character, 20, "         5         3"},
        {"str(BANKNO)+cheqno", KeyKind::Character, 20, "         5chq 12    "},
        {"trans.bankno", KeyKind::Numeric, 8, encodeDoubleKey(5.0)},
        {"trans->amount", KeyKind::Numeric, 8, encodeDoubleKey(123.45)},
        {"cheqdt", KeyKind::Date, 8, encodeDateKey(Date::fromYmd(2024, 1, 15))},
        {"DTOS(cheqdt)+xtype", KeyKind::Character, 9, "20240115D"},
        {"UPPER(cheqno)", KeyKind::Character, 10, "CHQ 12    "},
        {"ALLTRIM(UPPER(cheqno))", KeyKind::Character, 10, "CHQ 12    "},
        {"LEFT(cheqno,3)+RIGHT(cheqno, 4)", KeyKind::Character, 7, "chq    "},
        {"SUBSTR(cheqno,5,2)", KeyKind::Character, 2, "12"},
        {"SUBSTR(cheqno,5)", KeyKind::Character, 6, "12    "},
        {"PADL(ALLTRIM(cheqno),8)+PADR(xtype,2)", KeyKind::Character, 10, "  chq 12D "},
        {"STR(amount,8,2)", KeyKind::Character, 8, "  123.45"},
        {"STR(bankno,3)+'-'+xtype", KeyKind::Character, 5, "  5-D"},
        {"TRIM(cheqno)-xtype", KeyKind::Character, 11, "chq 12D    "},
        {"bankno*100+statno", KeyKind::Numeric, 8, encodeDoubleKey(503.0)},
        {"cheqdt+1", KeyKind::Date, 8, encodeDateKey(Date::fromYmd(2024, 1, 16))},
        {"id", KeyKind::Integer, 4, encodeIntegerKey(-1)},
        {"price", KeyKind::Currency, 8, encodeCurrencyKey(Decimal(3238, 2))},
        {"stamp", KeyKind::DateTime, 8, encodeDoubleKey(2451545.5)},
        {"paid", KeyKind::Logical, 1, "T"},
        {"UPPER(city)", KeyKind::Character, 16, "\x80Z\xdcRICH         "},
        {"IIF(xtype='D',-amount,amount)", KeyKind::Numeric, 8, encodeDoubleKey(-123.45)},
    };
    Rec r = transRecord();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        auto e = KeyExpression::compile(c.expr, kTrans);
        EXPECT_EQ(e->kind(), c.kind);
        EXPECT_EQ(e->keyLength(), c.length);
        EXPECT_EQ(hex(e->key(r)), hex(c.key));
    }
}

// Text from other writers may end in NUL bytes: the trimming functions take
// them off the right side with the blanks, but only blanks off the left.
TEST(KeyExpression, TrimsTakeTrailingNulBytesWithTheBlanks) {
    struct Case {
        const char* expr;
        // The lengths are given explicitly in the cases below because a string built from a plain
        // literal would stop at its first NUL.
        std::string cheqno;
        // Always 11 bytes, 10 for cheqno and 1 for xtype. Trimming " chq 12\0 \0" on the right
        // leaves 7 bytes, the D follows, and 3 blanks fill the rest. A NUL in front is not a
        // blank, so it stops the left trim at once and the blank behind it stays too.
        std::string key;
    } cases[] = {
        {"RTRIM(cheqno)+xtype", std::string(" chq 12\0 \0", 10), " chq 12D   "},
        {"cheqno-xtype", std::string(" chq 12\0 \0", 10), " chq 12D   "},
        {"ALLTRIM(cheqno)+xtype", std::string(" chq 12\0 \0", 10), "chq 12D    "},
        {"LTRIM(cheqno)+xtype", std::string("\0 chq 12  ", 10), std::string("\0 chq 12  D", 11)},
        {"ALLTRIM(cheqno)+xtype", std::string("\0 chq 12  ", 10), std::string("\0 chq 12D  ", 11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        // Only cheqno and xtype matter here; the other values merely keep the positions in line
        // with kTrans.
        Rec r({Decimal::fromInt(5), Decimal::fromInt(3), c.cheqno, Date(), Decimal(),
               std::string("D"), std::string(15, ' '), Decimal(), Decimal(), DateTime(),
               std::string(), false});
        EXPECT_EQ(hex(KeyExpression::compile(c.expr, kTrans)->key(r)), hex(c.key));
    }
}

TEST(KeyExpression, NullableKeysAndNullValues) {
    auto e = KeyExpression::compile("UPPER(city)", kTrans);
    // No option was set: the expression is nullable because city is.
    EXPECT_TRUE(e->nullable());
    Rec r({Decimal(), Decimal(), std::string(), Date(), Decimal(), std::string(), Null{}, Decimal(),
           Decimal(), DateTime(), std::string(), false});
    // The flag byte and all 15 text bytes are zero, the same form that encodeSeekKey() gives for
    // NULL.
    EXPECT_EQ(e->key(r), std::string(16, '\0'));
    // Without the NULL option a NULL gives the blank key of its kind.
    e->setNullable(false);
    // Switching the option off also drops the flag byte, so the key shrinks from 16 to 15 bytes.
    EXPECT_EQ(e->key(r), std::string(15, ' '));
    EXPECT_FALSE(KeyExpression::compile("STR(bankno)", kTrans)->nullable());
}

TEST(KeyExpression, ForExpressions) {
    struct Case {
        const char* expr;
        // Both results come from the same field values, with bankno 5, statno 3 and xtype 'D', so
        // a difference between the two columns can only come from DELETED().
        bool active;  // on the record below, not deleted
        bool deleted; // on the same record, deleted
    } cases[] = {
        {".NOT.DELETED()", true, false},
        {"!deleted()", true, false},
        {"NOT DELETED() AND xtype = 'D'", true, false},
        {"xtype == 'C' .OR. bankno > 4", true, true},
        {"bankno >= 5 .and. statno <= 2", false, false},
        {"bankno # 5", false, false},
        {"bankno <> 6 and bankno != 7", true, true},
        {"cheqno = 'chq'", true, true},    // prefix compare: the right side decides
        {"cheqno == 'chq'", false, false}, // exact
        {"'12' $ cheqno", true, true},
        {"EMPTY(xtype) .or. paid", true, true},
        {".T.", true, true},
        {"RECNO() = 42", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        // Filters go through the same compiler as keys. They come out with the kind Logical and
        // are evaluated with test(), which gives a bool instead of key bytes.
        auto e = KeyExpression::compile(c.expr, kTrans);
        EXPECT_EQ(e->kind(), KeyKind::Logical);
        EXPECT_EQ(e->test(transRecord(false)), c.active);
        EXPECT_EQ(e->test(transRecord(true)), c.deleted);
    }
}

TEST(KeyExpression, CompileFailuresNameTheExpression) {
    // The failures cover unknown fields and functions, arguments and operands of the wrong type, a
    // memo used as a key, unfinished text, too many arguments, an unknown operator and a result
    // 300 characters wide.
    const char* bad[] = {"nosuchfield",       "FOO(bankno)",   "STR(cheqno)",
                         "bankno+cheqno",     "UPPER(bankno)", "notes",
                         "STR(bankno",        "bankno +",      "'open",
                         "STR(bankno,1,2,3)", "bankno @ 1",    "PADR(cheqno,300)"};
    // Hostile nesting is refused before it can exhaust the stack.
    std::string chain = "bankno";
    // A long sum has no brackets at all, yet it must be refused for its depth just like the nested
    // forms.
    for (int i = 0; i < 5000; ++i)
        chain += "+bankno";
    const std::string deep[] = {std::string(5000, '(') + "bankno" + std::string(5000, ')'),
                                std::string(5000, '!') + "paid", std::string(5000, '-') + "bankno",
                                chain};
    for (const std::string& text : deep) {
        try {
            KeyExpression::compile(text, kTrans);
            // Only the start is printed, since these texts are thousands of characters long.
            ADD_FAILURE() << "compiled " << text.substr(0, 20);
        } catch (const Failure& f) {
            EXPECT_NE(f.message().find("nested too deeply"), std::string::npos);
        }
    }
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            KeyExpression::compile(text, kTrans);
            ADD_FAILURE() << "compiled";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), err::kIndexMismatch);
            // The text must appear in quotes exactly as it was written, so that a user can find
            // the faulty tag.
            EXPECT_NE(f.message().find(std::string("\"") + text + "\""), std::string::npos)
                << f.message();
        }
    }
}

TEST(KeyExpression, LongFieldNamesOfAContainerMatchTheirFirstTenLetters) {
    std::vector<FieldDef> f = {fd("COMPANYNAM", FieldType::Character, 40),
                               fd("CONTACTNAM", FieldType::Character, 30)};
    // Field names here are at most ten letters, so the longer name from the expression is matched
    // by its first ten: companyname becomes COMPANYNAM.
    auto e = KeyExpression::compile("UPPER(companyname)", f);
    EXPECT_EQ(e->keyLength(), 40);
    // Two fields share the same ten letters, so the long name could mean either one; compiling
    // must fail and not pick the first.
    EXPECT_THROW(
        KeyExpression::compile("companynamex", {fd("COMPANYNAM", FieldType::Character, 4),
                                                fd("COMPANYNAM", FieldType::Character, 4)}),
        Failure);
}

TEST(KeyExpression, StrWritesTheRuntimesNumberText) {
    std::vector<FieldDef> f = {fd("N", FieldType::Numeric, 12, 2)};
    // Without further arguments STR is 10 wide with no decimals. The explicit form below is 5 wide
    // with 1 decimal, and the width includes the sign and the point.
    auto e10 = KeyExpression::compile("STR(n)", f);
    auto e52 = KeyExpression::compile("STR(n,5,1)", f);
    // Halves round away from zero: 2.50 gives 3 and -2.50 gives -3. A number that doesn't fit
    // fills the whole width with asterisks, as the 11 digits of 12345678901 do even at width 10,
    // so the key keeps its length.
    struct Case {
        Decimal v;
        const char* s10;
        const char* s52;
    } cases[] = {
        {Decimal(250, 2), "         3", "  2.5"},
        {Decimal(-250, 2), "        -3", " -2.5"},
        {Decimal(0, 0), "         0", "  0.0"},
        {Decimal(12345678901, 0), "**********", "*****"},
    };
    for (const auto& c : cases) {
        Rec r({c.v});
        EXPECT_EQ(e10->key(r), c.s10) << c.v.toString();
        EXPECT_EQ(e52->key(r), c.s52) << c.v.toString();
    }
}
