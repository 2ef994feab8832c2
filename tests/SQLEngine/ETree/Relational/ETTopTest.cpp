// Row limits: the window of TOP, SKIP and PERCENT, the limit handed down,
// refused counts, and the cancel check of a long skip.
#include "RelationalTestSupport.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "SQLEngine/ETree/Relational/ETTop.h"

namespace QuarnRelationalTest
{
namespace
{
    /// A table that records the context it is opened with.
    class RecordingTable : public ETTable
    {
    public:
        // The table is both handed to the base class and kept in m_data, so a test can still read
        // its move counter, or switch off its row count, after the node under test has taken the
        // operand over.
        explicit RecordingTable(Support::SharedPtr<FakeTable> in_table) : ETTable(in_table, false), m_data(in_table) {}

        void Open(const Context& in_context) override
        {
            // A limit of 0 and no limit both leave m_limit at 0, so only m_hasLimit tells them
            // apart. TOP 0 without a skip does hand down a limit of 0.
            m_hasLimit = in_context.HasRowLimit();
            m_limit = m_hasLimit ? in_context.GetRowLimit() : 0;
            ETTable::Open(in_context);
        }

        Support::SharedPtr<FakeTable> m_data;
        bool m_hasLimit = false;
        quarn_uint64 m_limit = 0;
    };

    // The node owns the operand; the raw pointer beside it is for inspection and is valid only
    // while top lives.
    struct Window
    {
        RecordingTable* operand;
        Support::AutoPtr<ETTop> top;
    };

    // Builds a TOP node over a one-column table whose values are 0, 10, 20 and so on. A null
    // in_skip selects the constructor that takes the percent flag; with a skip the other
    // constructor is used and in_percent has no effect.
    Window TopOver(quarn_int64 in_rows, Support::SharedPtr<ETValueExpr> in_skip, Support::SharedPtr<ETValueExpr> in_count,
                   bool in_percent = false, const std::atomic<bool>* in_cancel = nullptr)
    {
        // The raw pointer is taken first because owned is moved into the node below and can no
        // longer be asked for it.
        RecordingTable* operand = new RecordingTable(MakeTable(1, in_rows));
        Support::AutoPtr<ETRelationalExpr> owned(operand);
        Window window{operand, Support::AutoPtr<ETTop>()};
        if (in_skip.IsNull())
        {
            window.top.Reset(new ETTop(std::move(owned), in_count, in_percent, in_cancel));
        }
        else
        {
            window.top.Reset(new ETTop(std::move(owned), in_skip, in_count, in_cancel));
        }
        return window;
    }

    // Runs the call and returns the key of the error it throws, or an empty string if it returns
    // normally, so comparing with a key also fails when nothing was thrown. Exceptions of types
    // other than ErrorException pass through to the test framework.
    template <typename Call>
    std::string ErrorKeyOf(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8);
        }
        return "";
    }

    class ETTopTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_types;
    };

    TEST_F(ETTopTest, TheWindowCutsTheRowsAndNeverMovesTheOperandPastIt)
    {
        struct Case
        {
            quarn_int64 rows;
            quarn_int64 skip; // -1: no skip
            quarn_int64 count;
            std::vector<quarn_int64> expected;
            // Counts the moves of one full read plus one further Move on the node, failed moves
            // included.
            quarn_int64 operandMoves;
            // The limit handed to the operand is skip plus count, because skipped rows must be
            // produced as well: 2 and 3 give 5.
            quarn_uint64 limit;
        };
        // With 2 rows and a skip of 5, the first Move makes two good moves and a failing third,
        // and the extra Move makes a fourth. With 3 rows and a count of 10, three good moves, the
        // failing one and the extra one make 5. A count of 0 still works off its skip of 4.
        const Case cases[] = {
            {10, -1, 3, {0, 10, 20}, 3, 3},
            {10, -1, 0, {}, 0, 0},
            {10, 4, 0, {}, 4, 4},
            {10, 2, 3, {20, 30, 40}, 5, 5},
            {2, 5, 3, {}, 4, 8},
            {3, -1, 10, {0, 10, 20}, 5, 10},
        };
        for (const Case& c : cases)
        {
            // The -1 of a case becomes a null pointer, meaning no skip at all. A skip value that
            // is really negative is refused when the node opens.
            Window w = TopOver(c.rows, (c.skip < 0) ? Support::SharedPtr<ETValueExpr>() : FixedValue::BigInt(c.skip),
                               FixedValue::BigInt(c.count));
            w.top->Open(ETRelationalExpr::Context());
            EXPECT_TRUE(w.operand->m_hasLimit);
            EXPECT_EQ(c.limit, w.operand->m_limit) << c.skip << " " << c.count;
            EXPECT_EQ(c.expected, ReadColumn(*w.top)) << c.skip << " " << c.count;
            // Past the window the operand is not moved; short of it, it is asked again.
            EXPECT_FALSE(w.top->Move(MoveOf(DSI::DSI_DIR_NEXT)));
            // The moves are compared before Reset, because reading the window a second time drives
            // the operand again.
            EXPECT_EQ(c.operandMoves, w.operand->m_data->m_moves) << c.skip << " " << c.count;

            // Reset rewinds the window without reading the values again.
            w.top->Reset();
            EXPECT_EQ(c.expected, ReadColumn(*w.top));
        }
    }

    TEST_F(ETTopTest, ASmallerLimitOfTheCallerWinsAndLargeWindowsDoNotWrap)
    {
        // The window alone would need 2 + 3 = 5 rows from the operand, but the caller wants at
        // most 4, so 4 goes down.
        Window w = TopOver(5, FixedValue::BigInt(2), FixedValue::BigInt(3));
        w.top->Open(ETRelationalExpr::Context(4));
        EXPECT_EQ(4u, w.operand->m_limit);

        // Twice the largest signed value is 2^64 - 2, which still fits an unsigned 64-bit number.
        // Adding the two as signed values would overflow.
        const quarn_int64 huge = std::numeric_limits<quarn_int64>::max();
        Window big = TopOver(1, FixedValue::BigInt(huge), FixedValue::BigInt(huge));
        big.top->Open(ETRelationalExpr::Context());
        EXPECT_EQ(18446744073709551614ULL, big.operand->m_limit);
        EXPECT_EQ(static_cast<quarn_uint64>(huge), big.top->GetSkipRows());
    }

    TEST_F(ETTopTest, TheRowCountIsTheOperandsCutToTheWindow)
    {
        struct Case
        {
            quarn_uint64 skip;
            quarn_int64 rows;
            quarn_uint64 expected;
        };
        // The last case has 2^32 + 2 rows and a skip of 2^32, which leaves 2. A skip cut to 32
        // bits would become 0 and the count would come out as 3.
        const quarn_uint64 past32Bits = 4294967296ULL;
        // The expected count is the rows left after the skip, at most 3. With 1 row and a skip of
        // 2 the result must be 0, not the huge number an unsigned subtraction would wrap to.
        for (const Case& c : {Case{2, 1, 0}, Case{2, 4, 2}, Case{2, 10, 3}, Case{past32Bits, 4294967298LL, 2}})
        {
            Window w = TopOver(c.rows, FixedValue::BigInt(static_cast<quarn_int64>(c.skip)), FixedValue::BigInt(3));
            w.top->Open(ETRelationalExpr::Context());
            // 99 is none of the expected counts, so an output that was never written shows up.
            quarn_uint64 count = 99;
            EXPECT_TRUE(w.top->GetRowCount(count));
            EXPECT_EQ(c.expected, count) << c.rows;
        }
        Window unknown = TopOver(4, Support::SharedPtr<ETValueExpr>(), FixedValue::BigInt(3));
        // An operand that cannot tell its row count leaves the node without one too, and the
        // caller learns it from the return value, not from the number.
        unknown.operand->m_data->m_knowsRowCount = false;
        quarn_uint64 count = 0;
        EXPECT_FALSE(unknown.top->GetRowCount(count));
    }

    TEST_F(ETTopTest, APercentageTakesThatShareOfTheOperandsRows)
    {
        struct Case
        {
            double percent;
            quarn_int64 rows;
            size_t expected;
        };
        // Fractions of a row are dropped: 15 percent of 10 is 1.5 and gives 1 row, 50 percent of 7
        // is 3.5 and gives 3. Both ends of the range, 0 and 100, are accepted.
        for (const Case& c : {Case{15.0, 10, 1}, Case{100.0, 10, 10}, Case{0.0, 10, 0}, Case{50.0, 7, 3}})
        {
            Window w = TopOver(c.rows, Support::SharedPtr<ETValueExpr>(), FixedValue::Double(c.percent), true);
            w.top->Open(ETRelationalExpr::Context());
            EXPECT_EQ(c.expected, ReadColumn(*w.top).size()) << c.percent;
        }

        // The count keeps 64 bits.
        Window wide = TopOver(10000000000LL, Support::SharedPtr<ETValueExpr>(), FixedValue::Double(50.0), true);
        // Open alone settles the share, so the ten billion rows are never read. Half of them is
        // more than 32 bits can hold.
        wide.top->Open(ETRelationalExpr::Context());
        EXPECT_EQ(5000000000ULL, wide.top->GetTopRows());
        EXPECT_EQ(5000000000ULL, wide.operand->m_limit);
    }

    /// A table that knows its row count only while it is open (as a sort
    /// does once it has read its input), or never.
    class CountedWhenOpenTable : public RecordingTable
    {
    public:
        CountedWhenOpenTable(Support::SharedPtr<FakeTable> in_table, quarn_uint64 in_rows, bool in_knowsCount) :
            RecordingTable(in_table), m_rows(in_rows), m_knowsCount(in_knowsCount)
        {
        }

        void Open(const Context& in_context) override
        {
            // The counter only grows, so it tells whether the table was ever opened and how often,
            // not whether it is open now.
            ++m_opens;
            RecordingTable::Open(in_context);
        }

        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            // The number is written even when the answer is false; callers must go by the return
            // value.
            out_rowCount = m_rows;
            return m_knowsCount && (m_opens > 0);
        }

        quarn_uint64 m_rows;
        bool m_knowsCount;
        int m_opens = 0;
    };

    TEST_F(ETTopTest, APercentageOpensAnOperandThatCountsItsRowsOnlyWhenOpen)
    {
        CountedWhenOpenTable* operand = new CountedWhenOpenTable(MakeTable(1, 10), 10, true);
        ETTop top(Support::AutoPtr<ETRelationalExpr>(operand), FixedValue::Double(50.0), true, nullptr);
        // Half of 10 rows would be 5, but the caller's limit of 3 is smaller. The operand is
        // opened without a limit, since a count of limited rows would give the wrong share, so the
        // node itself has to stop after 3.
        top.Open(ETRelationalExpr::Context(3));
        EXPECT_EQ(1, operand->m_opens) << "opened once, for the count";
        EXPECT_FALSE(operand->m_hasLimit) << "the share is of all its rows";
        EXPECT_EQ(3u, ReadColumn(top).size()) << "the caller's limit still holds";

        CountedWhenOpenTable* never = new CountedWhenOpenTable(MakeTable(1, 10), 10, false);
        ETTop unknown(Support::AutoPtr<ETRelationalExpr>(never), FixedValue::Double(50.0), true, nullptr);
        // Here the operand has no count even after being opened, so the share cannot be worked
        // out. The node must close the operand it opened for the attempt before the error leaves.
        EXPECT_EQ("TopPercentCantComputeRowCount", ErrorKeyOf([&] { unknown.Open(ETRelationalExpr::Context()); }));
        EXPECT_FALSE(never->IsOpen()) << "closed again after the refusal";
    }

    TEST_F(ETTopTest, NullNegativeUnreadableAndOutOfRangeValuesAreRefused)
    {
        // A null pointer stands for a query without a skip, unlike FixedValue::Null(), which is a
        // skip whose value is NULL and is refused.
        const Support::SharedPtr<ETValueExpr> none;
        struct Case
        {
            Support::SharedPtr<ETValueExpr> skip;
            Support::SharedPtr<ETValueExpr> count;
            bool percent;
            std::string key;
        };
        // Skip and count share one key, percentages have their own. NaN needs care in the range
        // check: it compares false with both bounds, so testing only for below 0 or above 100
        // would let it through.
        const Case cases[] = {
            {none, FixedValue::Null(), false, "InvalidValueForTopN"},
            {FixedValue::Null(), FixedValue::BigInt(3), false, "InvalidValueForTopN"},
            {none, FixedValue::BigInt(-1), false, "InvalidValueForTopN"},
            {FixedValue::BigInt(-5), FixedValue::BigInt(3), false, "InvalidValueForTopN"},
            {none, FixedValue::Failing(), false, "InvalidValueForTopN"},
            {none, FixedValue::Null(), true, "InvalidValueForTopPercent"},
            {none, FixedValue::Double(std::nan("")), true, "InvalidValueForTopPercent"},
            {none, FixedValue::Double(100.5), true, "InvalidValueForTopPercent"},
            {none, FixedValue::Double(-0.5), true, "InvalidValueForTopPercent"},
            {none, FixedValue::Failing(), true, "InvalidValueForTopPercent"},
        };
        for (const Case& c : cases)
        {
            Window w = TopOver(10, c.skip, c.count, c.percent);
            EXPECT_EQ(c.key, ErrorKeyOf([&]() { w.top->Open(ETRelationalExpr::Context()); }));
            // However the value was refused, the operand must not be left open.
            EXPECT_FALSE(w.operand->IsOpen());
        }

        // The error of the value itself travels as the parameter.
        Window failing = TopOver(10, none, FixedValue::Failing());
        // ErrorKeyOf returns only the key, so this error is caught by hand to reach its
        // parameters. FAIL covers an Open that returns normally.
        try
        {
            failing.top->Open(ETRelationalExpr::Context());
            FAIL();
        }
        catch (const QRSqlErrorException& e)
        {
            ASSERT_EQ(1u, e.GetLocalizableDiagnostic().GetParameters().size());
            const std::string inner =
                e.GetLocalizableDiagnostic().GetParameters()[0].ToString().GetAsAnsiString(Support::ENC_UTF8);
            EXPECT_NE(std::string::npos, inner.find("ArithmeticOverflowError")) << inner;
        }

        // 10 percent is a valid value, so the refusal can only come from the operand's missing row
        // count.
        Window blind = TopOver(10, none, FixedValue::Double(10.0), true);
        blind.operand->m_data->m_knowsRowCount = false;
        EXPECT_EQ("TopPercentCantComputeRowCount", ErrorKeyOf([&]() { blind.top->Open(ETRelationalExpr::Context()); }));
    }

    TEST_F(ETTopTest, BuildingWithoutOperandsAndUnknownDirectionsAreRefused)
    {
        // The three refusals are a missing count, a missing skip in the constructor that takes
        // one, and a missing operand. They come at construction, before any Open.
        EXPECT_THROW(ETTop(Support::AutoPtr<ETRelationalExpr>(new ETTable(MakeTable(1, 1), false)),
                           Support::SharedPtr<ETValueExpr>(), false),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETTop(Support::AutoPtr<ETRelationalExpr>(new ETTable(MakeTable(1, 1), false)),
                           Support::SharedPtr<ETValueExpr>(), FixedValue::BigInt(1)),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETTop(Support::AutoPtr<ETRelationalExpr>(), FixedValue::BigInt(1), false), QRInvalidArgumentException);

        Window w = TopOver(3, Support::SharedPtr<ETValueExpr>(), FixedValue::BigInt(2));
        w.top->Open(ETRelationalExpr::Context());
        // An unsupported direction throws; a plain false would look like the end of the rows.
        for (quarn_int32 direction : {1, 5, 7})
        {
            EXPECT_THROW(w.top->Move(MoveOf(direction)), QRInvalidArgumentException) << direction;
        }
        // The operand is the single child. The count is not reachable through GetChild, so index 1
        // is already out of range.
        EXPECT_EQ(w.operand, w.top->GetChild(0));
        EXPECT_THROW(w.top->GetChild(1), QRInvalidArgumentException);
        EXPECT_EQ(quarn_wstring(u"ETTop"), w.top->GetLogString());
    }

    TEST_F(ETTopTest, ALongSkipStopsOnCancel)
    {
        // The node keeps a pointer to this flag, so the flag is declared first and outlives it.
        std::atomic<bool> canceled{false};
        Window w = TopOver(100000, FixedValue::BigInt(90000), FixedValue::BigInt(5), false, &canceled);
        w.top->Open(ETRelationalExpr::Context());
        // The flag is raised after Open, so the cancel has to be noticed inside the one Move that
        // works through the 90000 skipped rows.
        canceled = true;
        EXPECT_EQ("OperationCanceled", ErrorKeyOf([&]() { w.top->Move(MoveOf(DSI::DSI_DIR_NEXT)); }));
        // The bound fixes no exact checking interval. It only demands that the skip stops long
        // before its end.
        EXPECT_LT(w.operand->m_data->m_moves, 10000);
    }
}
}
