// The cut of a long text: within its bound in UTF-16 units, or also in the
// bytes of the narrow encoding (UTF-8 in the tests), never inside a
// character, marked "..."; a bound shorter than the mark reads nothing
// before the text's start.
#include <gtest/gtest.h>

#include <string>

#include "Support/PlatformAbstraction/ICU/BoundedText.h"

namespace QuarnBoundedTextTest
{
using namespace Quarn::Support;

quarn_wstring Repeat(const std::u16string& in_piece, size_t in_count)
{
    std::u16string text;
    for (size_t i = 0; i < in_count; ++i)
    {
        text += in_piece;
    }
    return quarn_wstring(text.c_str());
}

TEST(BoundedText, CutsAtACharacterBoundaryWithinUnitsOrBytes)
{
    const std::u16string emoji = u"\U0001F600";
    struct Case
    {
        const char* m_what;
        quarn_wstring m_text;
        quarn_int32 m_maximum;
        TextMeasure m_measure;
        quarn_wstring m_expected;
    };
    const Case cases[] = {
        {"fits", quarn_wstring(u"abcdef"), 6, TextMeasure::WIDE_UNITS, quarn_wstring(u"abcdef")},
        {"units", quarn_wstring(u"abcdefg"), 6, TextMeasure::WIDE_UNITS, quarn_wstring(u"abc...")},
        // The cut would fall between the two halves of the third emoji.
        {"a pair kept whole", Repeat(emoji, 5), 8, TextMeasure::WIDE_UNITS, Repeat(emoji, 2) + quarn_wstring(u"...")},
        // Six units fit the wide bound, but the narrow one holds only three
        // two-byte letters before the mark.
        {"two-byte letters", Repeat(u"\u00e9", 10), 9, TextMeasure::WIDE_AND_NARROW,
         Repeat(u"\u00e9", 3) + quarn_wstring(u"...")},
        {"two-byte letters, units only", Repeat(u"\u00e9", 10), 9, TextMeasure::WIDE_UNITS,
         Repeat(u"\u00e9", 6) + quarn_wstring(u"...")},
        {"three-byte letters", Repeat(u"\u4e2d", 10), 12, TextMeasure::WIDE_AND_NARROW,
         Repeat(u"\u4e2d", 3) + quarn_wstring(u"...")},
        {"four-byte emoji", Repeat(emoji, 10), 12, TextMeasure::WIDE_AND_NARROW, Repeat(emoji, 2) + quarn_wstring(u"...")},
        {"fits its bytes", Repeat(u"\u00e9", 3), 6, TextMeasure::WIDE_AND_NARROW, Repeat(u"\u00e9", 3)},
        // Bounds the mark alone passes: what fits of it, nothing read before the text.
        {"bound 3", Repeat(emoji, 4), 3, TextMeasure::WIDE_UNITS, quarn_wstring(u"...")},
        {"bound 2", quarn_wstring(u"abcdef"), 2, TextMeasure::WIDE_UNITS, quarn_wstring(u"..")},
        {"bound 1, bytes", Repeat(u"\u00e9", 4), 1, TextMeasure::WIDE_AND_NARROW, quarn_wstring(u".")},
        {"bound 0", quarn_wstring(u"a"), 0, TextMeasure::WIDE_UNITS, quarn_wstring(u"")},
        {"bound -1", quarn_wstring(u"a"), -1, TextMeasure::WIDE_AND_NARROW, quarn_wstring(u"")},
        {"bound 4", quarn_wstring(u"abcdef"), 4, TextMeasure::WIDE_UNITS, quarn_wstring(u"a...")},
        {"bound 4, a pair", Repeat(emoji, 3), 4, TextMeasure::WIDE_UNITS, quarn_wstring(u"...")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        const quarn_wstring cut = BoundedText(c.m_text, c.m_maximum, c.m_measure);
        EXPECT_EQ(c.m_expected.GetAsPlatformWString(), cut.GetAsPlatformWString());
        EXPECT_LE(cut.GetLength(), std::max(c.m_maximum, 0));
        if (TextMeasure::WIDE_AND_NARROW == c.m_measure)
        {
            EXPECT_LE(static_cast<quarn_int32>(cut.GetAsAnsiString(ENC_UTF8).size()), std::max(c.m_maximum, 0));
        }
    }
    EXPECT_TRUE(BoundedText(quarn_wstring(), 2).IsNull());
}

TEST(BoundedText, TheShownLengthIsTheLargerOfUnitsAndNarrowBytes)
{
    EXPECT_EQ(0, GetShownLength(quarn_wstring()));
    EXPECT_EQ(3, GetShownLength(quarn_wstring(u"abc")));
    EXPECT_EQ(4, GetShownLength(quarn_wstring(u"a\u00e9b")));
    EXPECT_EQ(6, GetShownLength(quarn_wstring(u"\u4e2d\u4e2d")));
    EXPECT_EQ(4, GetShownLength(quarn_wstring(u"\U0001F600")));
}
}
