// The code-page tables: every byte survives UTF-8 and back, and known
// letters sit where the code pages put them.

#include "tablestore/dbf/CodePage.h"

#include <gtest/gtest.h>

namespace cofferly::tablestore {
namespace {

TEST(CodePages, EveryByteRoundTripsAndKnownLettersMap) {
    struct Case {
        std::uint8_t mark;
        int number;
        unsigned char byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x01, 437, 0x81, "ü"},  {0x01, 437, 0xE1, "ß"},  {0x02, 850, 0x8A, "è"},
        {0x02, 850, 0xD5, "ı"},  {0xC8, 1250, 0x8A, "Š"}, {0xC8, 1250, 0xF8, "ř"},
        {0xC9, 1251, 0xC0, "А"}, {0xC9, 1251, 0xFF, "я"}, {0x03, 1252, 0x80, "€"},
        {0x03, 1252, 0xE9, "é"}, {0x00, 1252, 0x9C, "œ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const CodePage* cp = CodePage::forMark(c.mark);
        ASSERT_NE(cp, nullptr);
        EXPECT_EQ(cp->number(), c.number);
        EXPECT_EQ(cp->toUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
        EXPECT_EQ(cp->fromUtf8(c.utf8), std::string(1, static_cast<char>(c.byte)));
    }
    for (std::uint8_t mark : {0x01, 0x02, 0x03, 0xC8, 0xC9}) {
        const CodePage* cp = CodePage::forMark(mark);
        std::string all;
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        EXPECT_EQ(cp->fromUtf8(cp->toUtf8(all)), all) << cp->number();
        EXPECT_EQ(CodePage::markFor(cp->number()), mark == 0x03 ? 0x03 : mark);
    }
    // Text a code page cannot hold, and broken UTF-8, become '?' per character.
    EXPECT_EQ(CodePage::forMark(0x03)->fromUtf8("a☃b\xFF"), "a?b?");
}

} // namespace
} // namespace cofferly::tablestore
