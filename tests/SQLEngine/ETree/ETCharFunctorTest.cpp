// The character functor over the BINARY collator: the order of stored bytes
// without trailing blanks, the operators, and the two treatments of NULL.
#include "ETPredicateTestSupport.h"

#include "SQLEngine/ETree/ETCharFunctorT.h"

namespace QuarnETreeTest
{
namespace
{
    class ETCharFunctorTest : public PredicateTest
    {
    protected:
        /// One comparison of two values of the type through the functor.
        template <int E, typename Op>
        ETBoolean Compare(quarn_int16 in_type, const Bytes& in_left, const Bytes& in_right)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type = Type(in_type);
            ETDataRequest left(type.Get(), true);
            ETDataRequest right(type.Get(), true);
            ETCharFunctorT<E, Op> functor(left, right, Collator(type->GetEncoding()));
            // As a node prepares its requests before each retrieval.
            for (ETDataRequest* request : {&left, &right})
            {
                request->GetSqlData()->SetNull(false);
                request->GetSqlData()->SetLength(0);
            }
            PutValue(left.GetSqlData(), in_left);
            PutValue(right.GetSqlData(), in_right);
            return functor();
        }

        template <typename Op>
        ETBoolean Plain(const Bytes& in_left, const Bytes& in_right)
        {
            return Compare<0, Op>(SQL_VARCHAR, in_left, in_right);
        }
    };

    using EQ = std::equal_to<int>;
    using NE = std::not_equal_to<int>;
    using GT = std::greater<int>;
    using GE = std::greater_equal<int>;
    using LT = std::less<int>;
    using LE = std::less_equal<int>;

    TEST_F(ETCharFunctorTest, TrailingBlanksAndTabsDropLeadingOnesCount)
    {
        EXPECT_EQ(ET_TRUE, Plain<EQ>("abc", "abc   "));
        EXPECT_EQ(ET_TRUE, Plain<EQ>("abc", "abc\t"));
        EXPECT_EQ(ET_TRUE, Plain<EQ>("abc \t \t", "abc"));
        EXPECT_EQ(ET_FALSE, Plain<GT>("abc ", "abc"));
        EXPECT_EQ(ET_FALSE, Plain<NE>("abc", "abc "));
        EXPECT_EQ(ET_TRUE, Plain<LT>(" abc", "abc"));
        EXPECT_EQ(ET_TRUE, Plain<EQ>("", "   "));
        EXPECT_EQ(ET_TRUE, Plain<LT>("a b", "ab"));
    }

    TEST_F(ETCharFunctorTest, UnsignedBytesShorterPrefixFirstNoCaseFolding)
    {
        EXPECT_EQ(ET_TRUE, Plain<LT>("ab", "abc"));
        EXPECT_EQ(ET_TRUE, Plain<GT>("abc", "ab"));
        EXPECT_EQ(ET_TRUE, Plain<LT>("B", "a"));
        EXPECT_EQ(ET_FALSE, Plain<EQ>("a", "A"));
        // Bytes above 0x7F sort after ASCII: unsigned, not signed, bytes.
        EXPECT_EQ(ET_TRUE, Plain<GT>("\xC3\xA9", "z"));
        // Other white space at the end counts: NUL, no-break space, line feed.
        EXPECT_EQ(ET_TRUE, Plain<LT>("abc", std::string("abc\0", 4)));
        EXPECT_EQ(ET_TRUE, Plain<LT>("abc", "abc\xC2\xA0"));
        EXPECT_EQ(ET_TRUE, Plain<NE>("abc", "abc\n"));
    }

    TEST_F(ETCharFunctorTest, Utf16LeComparesByCodePoint)
    {
        const std::string a = Wide("a");                 // 61 00
        const std::string aMacron = std::string("\x00\x01", 2);  // U+0100: 00 01
        EXPECT_EQ(ET_TRUE, (Compare<0, LT>(SQL_WVARCHAR, a, aMacron)));
        // A character beyond U+FFFF (a surrogate pair, D83D DE00) sorts after
        // U+FFFD, as its code point does and as the same text in UTF-8 would.
        EXPECT_EQ(ET_TRUE, (Compare<0, GT>(SQL_WVARCHAR, std::string("\x3D\xD8\x00\xDE", 4), std::string("\xFD\xFF", 2))));
        EXPECT_EQ(ET_TRUE, (Compare<0, EQ>(SQL_WVARCHAR, Wide("ab"), Wide("ab  \t"))));
        // A blank is a whole unit: 0x20 0x01 (U+0120) is not trimmed.
        EXPECT_EQ(ET_TRUE, (Compare<0, NE>(SQL_WVARCHAR, Wide("ab"), Wide("ab") + std::string("\x20\x01", 2))));
    }

    TEST_F(ETCharFunctorTest, EveryOperatorOnBothSidesOfTheOrder)
    {
        struct Case
        {
            const char* m_left;
            const char* m_right;
            ETBoolean m_expected[6];  // EQ NE GT GE LT LE
        };
        const Case cases[] = {
            {"abc", "abd", {ET_FALSE, ET_TRUE, ET_FALSE, ET_FALSE, ET_TRUE, ET_TRUE}},
            {"abd", "abc", {ET_FALSE, ET_TRUE, ET_TRUE, ET_TRUE, ET_FALSE, ET_FALSE}},
            {"abc", "abc ", {ET_TRUE, ET_FALSE, ET_FALSE, ET_TRUE, ET_FALSE, ET_TRUE}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.m_left) + " / " + c.m_right);
            EXPECT_EQ(c.m_expected[0], Plain<EQ>(c.m_left, c.m_right));
            EXPECT_EQ(c.m_expected[1], Plain<NE>(c.m_left, c.m_right));
            EXPECT_EQ(c.m_expected[2], Plain<GT>(c.m_left, c.m_right));
            EXPECT_EQ(c.m_expected[3], Plain<GE>(c.m_left, c.m_right));
            EXPECT_EQ(c.m_expected[4], Plain<LT>(c.m_left, c.m_right));
            EXPECT_EQ(c.m_expected[5], Plain<LE>(c.m_left, c.m_right));
        }
    }

    TEST_F(ETCharFunctorTest, WithoutTheModeANullIsUnknownForEveryOperator)
    {
        for (const auto& pair : std::vector<std::pair<Bytes, Bytes>>{{Bytes(), "a"}, {"a", Bytes()}, {Bytes(), Bytes()},
                                                                     {Bytes(), ""}})
        {
            EXPECT_EQ(ET_UNKNOWN, Plain<EQ>(pair.first, pair.second));
            EXPECT_EQ(ET_UNKNOWN, Plain<NE>(pair.first, pair.second));
            EXPECT_EQ(ET_UNKNOWN, Plain<GT>(pair.first, pair.second));
            EXPECT_EQ(ET_UNKNOWN, Plain<GE>(pair.first, pair.second));
            EXPECT_EQ(ET_UNKNOWN, Plain<LT>(pair.first, pair.second));
            EXPECT_EQ(ET_UNKNOWN, Plain<LE>(pair.first, pair.second));
        }
        EXPECT_EQ(ET_TRUE, Plain<EQ>("", ""));
    }

    TEST_F(ETCharFunctorTest, InTheModeNullAndEmptyAreOneValue)
    {
        const Bytes null;
        EXPECT_EQ(ET_TRUE, (Compare<1, EQ>(SQL_VARCHAR, null, null)));
        EXPECT_EQ(ET_TRUE, (Compare<1, EQ>(SQL_VARCHAR, null, "")));
        EXPECT_EQ(ET_TRUE, (Compare<1, GE>(SQL_VARCHAR, "", null)));
        EXPECT_EQ(ET_FALSE, (Compare<1, NE>(SQL_VARCHAR, null, "")));
        EXPECT_EQ(ET_FALSE, (Compare<1, EQ>(SQL_VARCHAR, null, "a")));
        EXPECT_EQ(ET_TRUE, (Compare<1, LT>(SQL_VARCHAR, null, "a")));
        EXPECT_EQ(ET_TRUE, (Compare<1, GT>(SQL_VARCHAR, "x", "")));
        // Two empty values, without the collator: the answer for equal values.
        EXPECT_EQ(ET_TRUE, (Compare<1, EQ>(SQL_VARCHAR, "", "")));
        EXPECT_EQ(ET_TRUE, (Compare<1, GE>(SQL_VARCHAR, "", "")));
        EXPECT_EQ(ET_TRUE, (Compare<1, LE>(SQL_VARCHAR, "", "")));
        EXPECT_EQ(ET_FALSE, (Compare<1, NE>(SQL_VARCHAR, "", "")));
        EXPECT_EQ(ET_FALSE, (Compare<1, GT>(SQL_VARCHAR, "", "")));
        EXPECT_EQ(ET_FALSE, (Compare<1, LT>(SQL_VARCHAR, "", "")));
        // Blanks alone are not empty here, but the collator makes them equal to it.
        EXPECT_EQ(ET_TRUE, (Compare<1, EQ>(SQL_VARCHAR, null, "  ")));
    }

    TEST_F(ETCharFunctorTest, LongValuesAreComparedInFull)
    {
        std::string big(3 * 1024 * 1024, 'q');
        std::string other = big;
        other.back() = 'r';
        EXPECT_EQ(ET_TRUE, (Compare<0, LT>(SQL_WLONGVARCHAR, big, other)));
        EXPECT_EQ(ET_TRUE, (Compare<0, EQ>(SQL_WLONGVARCHAR, big, big + Wide("  "))));
    }
}
}
