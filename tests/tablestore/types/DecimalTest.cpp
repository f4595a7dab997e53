// Exact decimals: parsing, rounding, arithmetic and the texts STR() shows.
#include "tablestore/Decimal.h"
#include "tablestore/Failure.h"

#include <gtest/gtest.h>

using cofferly::Decimal;

namespace {

// Parses a literal for the tests below. A text that does not parse is recorded as a failure and
// replaced by zero, so the test goes on without reading an empty optional.
Decimal d(const char* text) {
    auto v = Decimal::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Decimal());
}

TEST(Decimal, ParsesWhatFieldsAndUsersWrite) {
    struct Case {
        const char* text;
        // The scale comes from the text: 0000.10 loses its leading zeros but keeps both decimals,
        // and 1e3 has none.
        const char* shown; // toString() at the value's own scale
    } cases[] = {
        {"  -123.45", "-123.45"},
        {"12", "12"},
        {".5", "0.5"},
        {"", "0"},
        {"   ", "0"},
        {"1e3", "1000"},
        {"2.5E-2", "0.025"},
        {"- 7.10", "-7.10"},
        {"+3", "3"},
        {"0000.10", "0.10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d(c.text).toString(), c.shown) << c.text;
    for (const char* bad : {"abc", "1.2.3", "12x", "-", "."})
        EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
    // Every value of a 20-character field is held exactly; 37 digits are refused.
    EXPECT_EQ(d("99999999999999999999").toString(), "99999999999999999999");
    // The sign and the point take a place in the field too, so this value has 19 digits and the
    // next one 4 before the point and 15 after it.
    EXPECT_EQ(d("-9999999999999999999").toString(), "-9999999999999999999");
    EXPECT_EQ(d("1234.123456789012345").toString(), "1234.123456789012345");
    EXPECT_FALSE(Decimal::parse("1234567890123456789012345678901234567").has_value());
}

TEST(Decimal, TwentyDigitValuesCompareAndSumExactly) {
    // Twenty nines are more than 64 bits can hold, even unsigned, so these checks fail if a value
    // passes through a 64-bit integer on its way.
    const Decimal max = d("99999999999999999999");
    EXPECT_GT(max, d("99999999999999999998"));
    EXPECT_LT(d("-99999999999999999999"), d("-99999999999999999998"));
    EXPECT_EQ((max + d("1")).toString(), "100000000000000000000");
    EXPECT_EQ((max - max).toString(), "0");
    EXPECT_EQ((max * d("0.5")).toString(1), "49999999999999999999.5");
    EXPECT_EQ(max.dividedBy(d("3"), 2).toString(), "33333333333333333333.00");
    EXPECT_EQ(d("0.149") * d("1"), d("0.149"));
    // Rounded once, on the first digit cut off: not 0.15 and then 0.2.
    EXPECT_EQ((d("0.000000000000149") * d("0.01")).toString(), "0.000000000000001");
    // The same product with the factors' scales swapped: 1.49e-15 is cut to 15 decimals, the first
    // digit dropped is 4, and 1e-15 stays.
    EXPECT_EQ((d("0.00000000000001") * d("0.149")).toString(), "0.000000000000001");
    // Doubles near 1e20 lie thousands apart, so the nearest one to this value is 1e20 itself.
    EXPECT_EQ(max.toDouble(), 1e20);
    EXPECT_THROW((void)max.toInt(), cofferly::Failure);
    // The largest signed 64-bit value still converts; the line above shows that a larger one
    // throws.
    EXPECT_EQ(d("9223372036854775807").toInt(), 9223372036854775807LL);
}

TEST(Decimal, SumsOfCentsCarryNoBinaryError) {
    Decimal sum;
    for (int i = 0; i < 1000; ++i)
        sum += d("0.10");
    EXPECT_EQ(sum, d("100"));
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    EXPECT_EQ((d("-500.00") - d("0.01")).toString(), "-500.01");
    EXPECT_LT(d("-500.01"), d("-500"));
    // Equality goes by value, not by scale.
    EXPECT_EQ(d("1.50"), d("1.5"));
}

// Ties separate this rule from rounding to even, which would give 2.34 for 2.345 and 0 for 0.5. In
// 9.995 the carry runs through each digit and lengthens the number to 10.00.
TEST(Decimal, RoundsHalfAwayFromZero) {
    struct Case {
        const char* value;
        int places;
        const char* shown;
    } cases[] = {{"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"},
                 {"0.5", 0, "1"},      {"-0.5", 0, "-1"},      {"9.995", 2, "10.00"},
                 {"12", 2, "12.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(d(c.value).toString(c.places), c.shown) << c.value;
}

TEST(Decimal, FixedWidthTextAsStrShowsIt) {
    EXPECT_EQ(d("5").toFixed(10, 0), "         5");
    EXPECT_EQ(d("-1234.5").toFixed(10, 2), "  -1234.50");
    // The whole part alone has 11 digits, so leaving out decimals cannot help and the field is
    // filled with stars.
    EXPECT_EQ(d("12345678901.25").toFixed(10, 2), "**********");
    // Two decimals need 10 characters and one needs 9; with none, the 7 digits fit in 8 and get
    // one blank in front.
    EXPECT_EQ(d("1234567.25").toFixed(8, 2), " 1234567"); // decimals dropped before giving up
}

TEST(Decimal, MultipliesAndDividesExactly) {
    EXPECT_EQ((d("12.50") * d("3")).toString(2), "37.50");
    EXPECT_EQ((d("0.8561") * d("100.00")).toString(2), "85.61");
    struct Case {
        const char* a;
        const char* b;
        int scale;
        // Null marks a quotient that has to fail. 99999999999999999999 / 0.000000000000001 has 35
        // digits before the point and needs 2 after it, which makes 37, one more than a value can
        // hold.
        const char* shown;
    } cases[] = {{"10", "3", 2, "3.33"},
                 {"-10", "3", 2, "-3.33"},
                 {"1", "8", 2, "0.13"},
                 {"-1", "-8", 3, "0.125"},
                 {"100", "0.5", 4, "200.0000"},
                 // A large scale difference must not overflow the intermediate.
                 {"1", "0.000000000000001", 2, "1000000000000000.00"},
                 {"123456789.12", "0.000000000000003", 0, "41152263040000000000000"},
                 {"123456789012345678901234.12", "0.000000000000003", 0, nullptr},
                 {"2.5", "1000", 2, "0.00"},
                 {"0.000000000000005", "1", 14, "0.00000000000001"},
                 {"99999999999999999999", "0.000000000000001", 2, nullptr}};
    for (const auto& c : cases) {
        if (c.shown)
            EXPECT_EQ(d(c.a).dividedBy(d(c.b), c.scale).toString(), c.shown) << c.a << "/" << c.b;
        else
            EXPECT_THROW(d(c.a).dividedBy(d(c.b), c.scale), cofferly::Failure) << c.a << "/" << c.b;
    }
    EXPECT_THROW(d("1").dividedBy(d("0"), 2), cofferly::Failure);
}

TEST(Decimal, OverflowIsAFailureNotAWrongNumber) {
    // This has 36 digits; doubling it gives 1.8e36, which needs a 37th.
    const Decimal big = d("900000000000000000000000000000000000");
    try {
        (void)(big + big);
        FAIL() << "no overflow reported";
    } catch (const cofferly::Failure& f) {
        EXPECT_EQ(f.number(), cofferly::err::kNumericOverflow);
    }
    EXPECT_THROW((void)(big * d("2")), cofferly::Failure);
    EXPECT_THROW((void)(d("1000000000000000000000") * d("1000000000000000000000")),
                 cofferly::Failure);
    // The value itself does not change here, but the 15 added decimals have to be stored as digits
    // and no longer fit.
    EXPECT_THROW((void)d("1000000000000000000000000").rescaled(15), cofferly::Failure);
}

TEST(Decimal, FromDoubleTakesTheShortestText) {
    // The double nearest 0.1 is slightly more than 0.1; its full expansion would show a long tail
    // of digits.
    EXPECT_EQ(Decimal::fromDouble(0.1)->toString(), "0.1");
    EXPECT_EQ(Decimal::fromDouble(1234.5678, 2)->toString(), "1234.57");
    EXPECT_FALSE(Decimal::fromDouble(1.0 / 0.0).has_value());
}

} // namespace
