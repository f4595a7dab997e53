/*
 * Pins down how names and padded field texts are folded, compared and trimmed. Folding text
 * changes only ASCII letters, while folding a single byte can also take in the accented letters of
 * Windows 1252 when its flag is set. Trimming is driven by tables that run the same input through
 * the two-sided, left and right forms, so these cannot drift apart.
 */
#include "tablestore/text/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly::text {
namespace {

TEST(TextCase, AsciiFoldingLeavesOtherBytesAlone) {
    EXPECT_EQ(upperAscii("parametr.dbf_9"), "PARAMETR.DBF_9");
    EXPECT_EQ(lowerAscii("Categories.CDX"), "categories.cdx");
    // UTF-8 "é" and a Windows 1252 "é" byte stay as they are.
    EXPECT_EQ(upperAscii("caf\xC3\xA9"), "CAF\xC3\xA9");
    EXPECT_EQ(upperAscii("caf\xE9"), "CAF\xE9");
    EXPECT_EQ(lowerAscii("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
    EXPECT_EQ(upperAscii('q'), 'Q');
    // '@' (0x40) sits right before 'A' (0x41), so a letter range that starts one too low shows
    // here.
    EXPECT_EQ(lowerAscii('@'), '@');
}

TEST(TextCase, EqualsNoCaseComparesWholeNames) {
    EXPECT_TRUE(equalsNoCase("BankNo", "BANKNO"));
    EXPECT_TRUE(equalsNoCase("", ""));
    EXPECT_FALSE(equalsNoCase("bank", "banks"));
    EXPECT_FALSE(equalsNoCase("caf\xC3\xA9", "CAF\xC3\x89"));
    EXPECT_FALSE(equalsNoCase("a_b", "a b"));
}

// No single offset links the pairs: à and À lie 0x20 apart, š and Š 0x10, ÿ and Ÿ 0x60.
TEST(TextCase, CodePageBytesFoldAccentedLettersOnlyInWindows1252) {
    struct Case {
        unsigned char lower, upper;
    };
    // à/À, þ/Þ, š/Š, œ/Œ, ž/Ž, ÿ/Ÿ
    for (const Case c : {Case{0xE0, 0xC0}, Case{0xFE, 0xDE}, Case{0x9A, 0x8A}, Case{0x9C, 0x8C},
                         Case{0x9E, 0x8E}, Case{0xFF, 0x9F}}) {
        EXPECT_EQ(upperByte(c.lower, true), c.upper) << int(c.lower);
        EXPECT_EQ(lowerByte(c.upper, true), c.lower) << int(c.upper);
        EXPECT_EQ(upperByte(c.lower, false), c.lower) << int(c.lower);
        EXPECT_EQ(lowerByte(c.upper, false), c.upper) << int(c.upper);
    }
    // ÷ and × are not letters.
    EXPECT_EQ(upperByte(0xF7, true), 0xF7);
    // 0xF7 - 0x20 is 0xD7, so a plain shift over the range would turn ÷ into × and back.
    EXPECT_EQ(lowerByte(0xD7, true), 0xD7);
    EXPECT_EQ(upperByte('z', false), 'Z');
    EXPECT_EQ(lowerByte('A', false), 'a');
}

TEST(TextTrim, EachSetRemovesOnlyItsCharacters) {
    struct Case {
        std::string_view in, set, both, left, right;
    };
    // The length is spelled out because a view made from the bare literal would end at its first
    // NUL and be empty.
    const std::string_view nulPadded{"\0 key \0\0", 8};
    const Case cases[] = {
        {"  Bank 1  ", kBlank, "Bank 1", "Bank 1  ", "  Bank 1"},
        {"\tBank\r\n", kBlank, "\tBank\r\n", "\tBank\r\n", "\tBank\r\n"},
        {" \tC:\t ", kBlankOrTab, "C:", "C:\t ", " \tC:"},
        {" \tC:\r\n", kBlankOrTab, "C:\r\n", "C:\r\n", " \tC:\r\n"},
        {"\r\n /home/x/ \t\n", kBlankOrLineEnd, "/home/x/", "/home/x/ \t\n", "\r\n /home/x/"},
        {"\v\f dd/mm/yy \f\v", kWhiteSpace, "dd/mm/yy", "dd/mm/yy \f\v", "\v\f dd/mm/yy"},
        {nulPadded, kBlankOrNul, "key", std::string_view("key \0\0", 6),
         std::string_view("\0 key", 5)},
        {"    ", kBlank, "", "", ""},
        {"", kWhiteSpace, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim(c.in, c.set), c.both) << c.in;
        EXPECT_EQ(trimView(c.in, c.set), c.both) << c.in;
        EXPECT_EQ(trimLeft(c.in, c.set), c.left) << c.in;
        EXPECT_EQ(trimRight(c.in, c.set), c.right) << c.in;
    }
    // Without a set, blanks are cut at both ends.
    EXPECT_EQ(trim("  x  "), "x");
}

} // namespace
} // namespace cofferly::text
