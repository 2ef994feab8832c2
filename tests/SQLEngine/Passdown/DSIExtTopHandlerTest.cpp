// The TOP passdown base: which count texts are row counts, and what reaches
// the data source for a plain TOP, a skip and a percentage.
#include "../AETree/AETreeTestSupport.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/Passdown/DSIExtAbstractTopHandler.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace QuarnDsiExtTopTest
{
    using namespace QuarnAETreeTest;

    SharedPtr<AEValueExpr> Literal(const char16_t* in_text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_USINT, quarn_wstring(in_text), false, false));
    }

    /// A literal of any text (an unsigned-integer literal refuses texts that are no such number).
    SharedPtr<AEValueExpr> TextLiteral(const char16_t* in_text)
    {
        return SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_CHAR_STR, quarn_wstring(in_text), false, false));
    }

    /// Records what reached the data source and answers with its table.
    class RecordingTopHandler : public DSIExtAbstractTopHandler
    {
    public:
        using DSIExtAbstractTopHandler::DSIExtAbstractTopHandler;

        // Returning the incoming table lets a test check by pointer that Passdown hands on both
        // the operand's table and this answer.
        SharedPtr<DSIExtResultSet> PassdownTopN(SharedPtr<DSIExtResultSet> in_table, quarn_uint64 in_rowCount) override
        {
            m_rowCount = in_rowCount;
            return in_table;
        }

        // The percentage test expects an error, and this override throws none, so the refusal has
        // to happen before the call gets here. Arriving here marks the running test as failed.
        SharedPtr<DSIExtResultSet> PassdownTopNPercent(SharedPtr<DSIExtResultSet>, double) override
        {
            ADD_FAILURE() << "a percentage reached the data source";
            return {};
        }

        // Empty until a TOP arrives, so "nothing was offered" differs from an offered count of 0.
        std::optional<quarn_uint64> m_rowCount;
    };

    // Turns a refusal into text that can be compared: the message key, then a colon and the first
    // parameter if there is one, as in "InvalidOperation:PassdownSkipMTopN". Exceptions of other
    // types pass through, and a call that returns gives "no error".
    std::string ErrorKeyOf(const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            std::string key = e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
            if (!e.GetParameterTexts().empty())
            {
                key += ":" + e.GetParameterTexts()[0].GetAsAnsiString(Support::ENC_UTF8);
            }
            return key;
        }
        return "no error";
    }

    // The two long texts are 2^64 - 1, the largest value that fits, and 2^64, the first that does
    // not. Leading zeros are allowed, so "007" is 7, while a sign, a fraction, an exponent or a
    // leading space makes the text no count.
    TEST(DSIExtTopHandlerTest, OnlyDecimalDigitsWithinSixtyFourBitsAreACount)
    {
        TypeFactoryGuard types;
        struct Case
        {
            const char16_t* m_text;
            std::optional<quarn_uint64> m_count;
        };
        const Case cases[] = {
            {u"25", 25u},
            {u"0", 0u},
            {u"007", 7u},
            {u"18446744073709551615", UINT64_MAX},
            {u"18446744073709551616", std::nullopt},
            {u"-1", std::nullopt},
            {u"+1", std::nullopt},
            {u"1.5", std::nullopt},
            {u"1e3", std::nullopt},
            {u" 5", std::nullopt},
        };
        for (const Case& c : cases)
        {
            SharedPtr<AEValueExpr> literal = TextLiteral(c.m_text);
            // A start value that no case expects, so a ReadCount that reports success without
            // writing the count is noticed.
            quarn_uint64 count = 12345;
            const bool isCount = DSIExtAbstractTopHandler::ReadCount(literal.Get(), count);
            EXPECT_EQ(c.m_count.has_value(), isCount) << Narrow(quarn_wstring(c.m_text));
            // The number is compared only for accepted texts. What the output holds after a
            // refusal is not checked.
            if (c.m_count && isCount)
            {
                EXPECT_EQ(*c.m_count, count) << Narrow(quarn_wstring(c.m_text));
            }
        }
        // Neither a literal nor a parameter: no count.
        quarn_uint64 count = 0;
        SharedPtr<AEValueExpr> other(new TestValue(u"x"));
        EXPECT_FALSE(DSIExtAbstractTopHandler::ReadCount(other.Get(), count));
        EXPECT_FALSE(DSIExtAbstractTopHandler::ReadCount(nullptr, count));
    }

    TEST(DSIExtTopHandlerTest, CountSkipAndPercentageReachTheDataSourceAsTheirKindDecides)
    {
        TypeFactoryGuard types;
        // Builds a TOP over a fresh one-column table and gives that table back through out_table.
        // Each call replaces the table, so a handler must be constructed after the makeTop call it
        // belongs to.
        const auto makeTop = [](std::optional<const char16_t*> in_skip, SharedPtr<AEValueExpr> in_count,
                                bool in_isPercent, SharedPtr<DSIExtResultSet>& out_table) {
            FakeTable* fake = nullptr;
            Support::AutoPtr<AERelationalExpr> operand = TableRef({u"a"}, u"t", &fake);
            out_table = SharedPtr<DSIExtResultSet>(fake);
            // With a skip given, in_isPercent has no effect, as that constructor takes only skip
            // and count.
            if (in_skip)
            {
                return Support::MakeAutoPtr<AETop>(std::move(operand), Literal(*in_skip), in_count);
            }
            return Support::MakeAutoPtr<AETop>(std::move(operand), in_count, in_isPercent);
        };

        SharedPtr<DSIExtResultSet> table;
        Support::AutoPtr<AETop> plain = makeTop(std::nullopt, Literal(u"3"), false, table);
        RecordingTopHandler plainHandler(table);
        EXPECT_EQ(table.Get(), plainHandler.Passdown(plain.Get()).Get());
        EXPECT_EQ(std::optional<quarn_uint64>(3u), plainHandler.m_rowCount);

        // A skip of 0 is a plain TOP; any other skip is refused by default.
        Support::AutoPtr<AETop> zeroSkip = makeTop(u"0", Literal(u"4"), false, table);
        RecordingTopHandler zeroHandler(table);
        // The skip of 0 disappears: the handler receives the count 4 through the same method as a
        // TOP without a skip.
        EXPECT_EQ(table.Get(), zeroHandler.Passdown(zeroSkip.Get()).Get());
        EXPECT_EQ(std::optional<quarn_uint64>(4u), zeroHandler.m_rowCount);

        Support::AutoPtr<AETop> skip = makeTop(u"2", Literal(u"4"), false, table);
        RecordingTopHandler skipHandler(table);
        // A skip of 2 ends in an error and not in a null result, and the count 4 must not have
        // been offered as if it were a plain TOP.
        EXPECT_EQ("InvalidOperation:PassdownSkipMTopN", ErrorKeyOf([&] { skipHandler.Passdown(skip.Get()); }));
        EXPECT_FALSE(skipHandler.m_rowCount);

        Support::AutoPtr<AETop> percent = makeTop(std::nullopt, Literal(u"10"), true, table);
        RecordingTopHandler percentHandler(table);
        EXPECT_EQ("InvalidOperation:PassdownTopNPercent", ErrorKeyOf([&] { percentHandler.Passdown(percent.Get()); }));

        // A count that is no count leaves the TOP to the engine.
        Support::AutoPtr<AETop> negative = makeTop(std::nullopt, TextLiteral(u"-1"), false, table);
        // The count is a character literal because an unsigned-integer literal refuses "-1"
        // itself. In contrast to the skip, an unreadable count gives a null result without an
        // error.
        RecordingTopHandler negativeHandler(table);
        EXPECT_TRUE(negativeHandler.Passdown(negative.Get()).IsNull());
        EXPECT_FALSE(negativeHandler.m_rowCount);
    }
}
