// SUM and AVG of intervals: the sum checked against the result's leading
// precision when it is read back, the fractional-seconds precision carried
// in the state of the forms with seconds (through merges and resets too),
// the running sum's 32-bit limit, the factory's choice of form, and the
// grouped, ungrouped and DISTINCT forms through SQL text.
#include "../ETSqlRunSupport.h"
#include "../ETValueTestSupport.h"

#include <optional>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"
#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETHashAggrFunctions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;
    using Support::SharedPtr;
    using Support::SqlTypeMetadata;
    using Support::TDWDaySecondInterval;
    using Support::TDWSecondInterval;
    using Support::TDWSingleFieldInterval;

    /// The message key and parameters of what the call throws ("" when it does not).
    template <typename Call>
    std::pair<std::string, std::vector<std::string>> ErrorOf(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const Support::ErrorException& e)
        {
            std::vector<std::string> parameters;
            for (const quarn_wstring& text : e.GetParameterTexts())
            {
                parameters.push_back(text.GetAsAnsiString(Support::ENC_UTF8));
            }
            return {e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8), parameters};
        }
        return {};
    }

    class IntervalAggregateTest : public TypeFactoryFixture
    {
    protected:
        /// An interval type with its leading and fractional-seconds precision.
        SqlTypeMetadata* Interval(quarn_int16 in_type, quarn_uint32 in_leading, quarn_int16 in_fraction = 6)
        {
            m_types.push_back(Type(in_type));
            m_types.back()->SetLengthOrIntervalPrecision(in_leading);
            if (in_type == SQL_INTERVAL_SECOND || in_type >= SQL_INTERVAL_DAY_TO_SECOND)
            {
                m_types.back()->SetPrecision(in_fraction);
            }
            return m_types.back().Get();
        }

        /// Folds the values into one state through the function's updater.
        template <typename T>
        void Fold(ETHashAggregateFn& in_fn, ETAggrFnStateManager& in_manager, void* io_state,
                  const std::vector<std::optional<T>>& in_values)
        {
            ValueFeed* feed = nullptr;
            SharedPtr<ETValueExpr> operand = ValueFeed::Null(&feed);
            AutoPtr<ETAggrFnStateUpdater> updater(in_fn.CreateStateUpdater(operand));
            for (const std::optional<T>& value : in_values)
            {
                feed->m_isNull = !value.has_value();
                if (value)
                {
                    feed->Set(*value);
                }
                updater->Update(m_allocator, io_state);
            }
        }

        /// The result of one state read as the type, or nothing for NULL.
        template <typename T>
        std::optional<T> Read(ETAggrFnStateManager& in_manager, const void* in_state, SqlTypeMetadata* in_type)
        {
            ETDataRequest request(in_type, false);
            request.SetMaxSize(-1);
            in_manager.RetrieveDataFromState(m_allocator, request, in_state);
            if (request.GetSqlData()->IsNull())
            {
                return std::nullopt;
            }
            return *static_cast<const T*>(request.GetSqlData()->GetBuffer());
        }

        /// The function over one group of values, read as the type.
        template <typename T>
        std::optional<T> OverGroup(ETHashAggregateFn& in_fn, const std::vector<std::optional<T>>& in_values,
                                   SqlTypeMetadata* in_resultType)
        {
            AutoPtr<ETAggrFnStateManager> manager(in_fn.CreateStateManager());
            std::vector<quarn_uint64> state(8);
            manager->InitializeState(state.data());
            Fold(in_fn, *manager, state.data(), in_values);
            return Read<T>(*manager, state.data(), in_resultType);
        }

        static TDWDaySecondInterval DaySecond(quarn_uint32 in_day, quarn_uint32 in_second, quarn_uint32 in_fraction,
                                              bool in_negative = false)
        {
            return TDWDaySecondInterval(in_day, 0, 0, in_second, in_fraction, in_negative);
        }

        std::vector<AutoPtr<SqlTypeMetadata>> m_types;
        ETAggStateAllocator m_allocator;
    };

    TEST_F(IntervalAggregateTest, ASumOfDaysMustFitTheLeadingPrecisionWhenItIsReadBack)
    {
        SqlTypeMetadata* days = Interval(SQL_INTERVAL_DAY, 2);
        ETSumHashAggrFn<TDWSingleFieldInterval> sum(days, 7, 0);
        EXPECT_EQ(u"ETSumHashAggrFn", sum.GetLogString());
        AutoPtr<ETAggrFnStateManager> manager(sum.CreateStateManager());
        std::vector<quarn_uint64> state(4);
        manager->InitializeState(state.data());
        // 110 days accumulate; only the read-back refuses them.
        Fold<TDWSingleFieldInterval>(sum, *manager, state.data(),
                                     {TDWSingleFieldInterval(60, false), std::nullopt, TDWSingleFieldInterval(50, false)});
        ETDataRequest request(days, false);
        const auto error = ErrorOf([&] { manager->RetrieveDataFromState(m_allocator, request, state.data()); });
        EXPECT_EQ("LeadingPrecisionExceeded", error.first);
        EXPECT_EQ(std::vector<std::string>{"2"}, error.second) << "the parameter is the precision, not the value";
        EXPECT_EQ(110u, static_cast<const TDWSingleFieldInterval*>(request.GetSqlData()->GetBuffer())->Value)
            << "the value is written before the check";

        // 99 days fit, and so do -99 days; AVG has no such check.
        EXPECT_EQ(TDWSingleFieldInterval(99, false),
                  OverGroup<TDWSingleFieldInterval>(sum, {TDWSingleFieldInterval(100, false), TDWSingleFieldInterval(1, true)}, days));
        EXPECT_EQ(TDWSingleFieldInterval(99, true),
                  OverGroup<TDWSingleFieldInterval>(sum, {TDWSingleFieldInterval(90, true), TDWSingleFieldInterval(9, true)}, days));
        ETAvgHashAggrFn<TDWSingleFieldInterval> avg(days, 0, 0);
        EXPECT_EQ(TDWSingleFieldInterval(110, false),
                  OverGroup<TDWSingleFieldInterval>(avg, {TDWSingleFieldInterval(110, false)}, days));
        EXPECT_EQ(TDWSingleFieldInterval(3, false),
                  OverGroup<TDWSingleFieldInterval>(avg, {TDWSingleFieldInterval(3, false), TDWSingleFieldInterval(4, false)}, days))
            << "the quotient is cut toward zero";
    }

    TEST_F(IntervalAggregateTest, TheSecondsFormsAddAndDivideAtTheArgumentsFractionalPrecision)
    {
        SqlTypeMetadata* type = Interval(SQL_INTERVAL_DAY_TO_SECOND, 2, 3);
        ETAvgIntervalSecondHashAggrFn<TDWDaySecondInterval> avg(type, 0, 0);
        ETSumIntervalSecondHashAggrFn<TDWDaySecondInterval> sum(type, 7, 0);
        EXPECT_EQ(u"ETAvgIntervalSecondHashAggrFn", avg.GetLogString());
        EXPECT_EQ(u"ETSumIntervalSecondHashAggrFn", sum.GetLogString());
        // 1.001 s and 0.000 s: at precision 3 the fraction 1 is a
        // thousandth, so the mean is 0.500 s (at precision 0 it would be 1 s).
        EXPECT_EQ(DaySecond(0, 0, 500), OverGroup<TDWDaySecondInterval>(avg, {DaySecond(0, 1, 1), DaySecond(0, 0, 0)}, type));
        // 0.600 s + 0.700 s carry one whole second.
        EXPECT_EQ(DaySecond(0, 1, 300), OverGroup<TDWDaySecondInterval>(sum, {DaySecond(0, 0, 600), DaySecond(0, 0, 700)}, type));
        EXPECT_EQ(DaySecond(1, 0, 0), OverGroup<TDWDaySecondInterval>(sum, {DaySecond(1, 5, 0), DaySecond(0, 5, 0, true)}, type));
        EXPECT_EQ(std::nullopt, OverGroup<TDWDaySecondInterval>(sum, {std::nullopt, std::nullopt}, type));
        EXPECT_EQ(std::nullopt, OverGroup<TDWDaySecondInterval>(avg, {std::nullopt}, type));

        // The SUM record's alignment is the argument type's; AVG's is its count's.
        EXPECT_EQ(type->GetAlignment(), sum.GetStateAlignment());
        EXPECT_EQ(4u, sum.GetStateAlignment());
        EXPECT_EQ(8u, avg.GetStateAlignment());
        EXPECT_GE(8u * sizeof(quarn_uint64), avg.GetStateSize());

        // The leading-precision check covers the seconds forms as well.
        EXPECT_EQ("LeadingPrecisionExceeded",
                  ErrorOf([&] { OverGroup<TDWDaySecondInterval>(sum, {DaySecond(60, 0, 0), DaySecond(50, 0, 0)}, type); }).first);
    }

    TEST_F(IntervalAggregateTest, ADistinctMeanOfDaySecondIntervalsDividesAtTheArgumentsPrecision)
    {
        SqlTypeMetadata* type = Interval(SQL_INTERVAL_DAY_TO_SECOND, 2, 3);
        // The values are told apart by the sort keys of their type, as the
        // factory has them (their bytes hold padding).
        DSI::DSIColumn column(AutoPtr<SqlTypeMetadata>(type->Clone()),
                              AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()));
        ValueFeed* feed = nullptr;
        ETDistinctAggregateFn node(MakeAutoPtr<ETAvgIntervalSecondHashAggrFn<TDWDaySecondInterval>>(type, 0, 1),
                                   ValueFeed::Null(&feed), DSIExtSortKeyGetterFactory().CreateSortKeyGetter(&column),
                                   nullptr);
        node.Reset();
        // 1.001 s twice and 0 s: the distinct values 0 and 1.001 s average
        // 0.500 s at precision 3 (0.5005 s were the fraction read at 9 digits).
        for (const TDWDaySecondInterval& value : {DaySecond(0, 1, 1), DaySecond(0, 1, 1), DaySecond(0, 0, 0)})
        {
            feed->m_isNull = false;
            feed->Set(value);
            node.Update();
        }
        feed->m_isNull = true;
        node.Update();
        ETDataRequest request(type, false);
        node.RetrieveData(request);
        ASSERT_FALSE(request.GetSqlData()->IsNull());
        EXPECT_EQ(DaySecond(0, 0, 500), *static_cast<const TDWDaySecondInterval*>(request.GetSqlData()->GetBuffer()));
    }

    TEST_F(IntervalAggregateTest, MergedStatesHoldBothSidesAndKeepTheirPrecision)
    {
        SqlTypeMetadata* type = Interval(SQL_INTERVAL_SECOND, 9, 3);
        ETSumIntervalSecondHashAggrFn<TDWSecondInterval> sum(type, 7, 0);
        ETAvgIntervalSecondHashAggrFn<TDWSecondInterval> avg(type, 0, 0);
        for (ETHashAggregateFn* fn : {static_cast<ETHashAggregateFn*>(&sum), static_cast<ETHashAggregateFn*>(&avg)})
        {
            const std::string name = fn->GetLogString().GetAsAnsiString(Support::ENC_UTF8);
            AutoPtr<ETAggrFnStateManager> manager(fn->CreateStateManager());
            std::vector<quarn_uint64> left(8), right(8), out(8);
            manager->InitializeState(left.data());
            manager->InitializeState(right.data());
            manager->InitializeState(out.data());
            // An empty side contributes nothing; two empty sides stay NULL.
            manager->MergeState(m_allocator, left.data(), m_allocator, right.data(), m_allocator, out.data());
            EXPECT_EQ(std::nullopt, Read<TDWSecondInterval>(*manager, out.data(), type)) << name;
            Fold<TDWSecondInterval>(*fn, *manager, right.data(), {TDWSecondInterval(5, 0, true)});
            manager->MergeState(m_allocator, left.data(), m_allocator, right.data(), m_allocator, out.data());
            EXPECT_EQ(TDWSecondInterval(5, 0, true), Read<TDWSecondInterval>(*manager, out.data(), type)) << name;

            Fold<TDWSecondInterval>(*fn, *manager, left.data(), {TDWSecondInterval(1, 1, false)});
            Fold<TDWSecondInterval>(*fn, *manager, right.data(), {TDWSecondInterval(6, 0, false)});
            // A reset state is empty again but keeps the precision it was given.
            manager->ResetState(m_allocator, out.data());
            manager->MergeState(m_allocator, left.data(), m_allocator, right.data(), m_allocator, out.data());
            // Sum 1.001 - 5 + 6 = 2.001 s; mean of three values 0.667 s cut to 0.667.
            const TDWSecondInterval expected = (&sum == fn) ? TDWSecondInterval(2, 1, false) : TDWSecondInterval(0, 667, false);
            EXPECT_EQ(expected, Read<TDWSecondInterval>(*manager, out.data(), type)) << name;
            manager->ResetState(m_allocator, out.data());
            Fold<TDWSecondInterval>(*fn, *manager, out.data(), {TDWSecondInterval(0, 999, false), TDWSecondInterval(0, 2, false)});
            EXPECT_EQ((&sum == fn) ? TDWSecondInterval(1, 1, false) : TDWSecondInterval(0, 500, false),
                      Read<TDWSecondInterval>(*manager, out.data(), type))
                << name << ": the reset state still adds at precision 3";
        }
    }

    TEST_F(IntervalAggregateTest, ARunningSumBeyondThirtyTwoBitsOverflowsEvenWhenTheAverageWouldFit)
    {
        SqlTypeMetadata* days = Interval(SQL_INTERVAL_DAY, 9);
        ETAvgHashAggrFn<TDWSingleFieldInterval> avg(days, 0, 0);
        const TDWSingleFieldInterval most(999999999, false);
        // Four of the largest sum to 3,999,999,996, past the field limit but
        // within 32 bits: the mean is still delivered.
        EXPECT_EQ(most, OverGroup<TDWSingleFieldInterval>(avg, {most, most, most, most}, days));
        EXPECT_EQ("IntervalArithOverflow",
                  ErrorOf([&] { OverGroup<TDWSingleFieldInterval>(avg, {most, most, most, most, most}, days); }).first);
        // A SUM past the field limit fails on read-back with the precision.
        ETSumHashAggrFn<TDWSingleFieldInterval> sum(days, 7, 0);
        const auto error = ErrorOf([&] { OverGroup<TDWSingleFieldInterval>(sum, {most, TDWSingleFieldInterval(1, false)}, days); });
        EXPECT_EQ("LeadingPrecisionExceeded", error.first);
        EXPECT_EQ(std::vector<std::string>{"9"}, error.second);
        // Year-month sums carry months into years.
        SqlTypeMetadata* yearMonth = Interval(SQL_INTERVAL_YEAR_TO_MONTH, 3);
        ETSumHashAggrFn<Support::TDWYearMonthInterval> months(yearMonth, 7, 0);
        EXPECT_EQ(Support::TDWYearMonthInterval(2, 1, false),
                  OverGroup<Support::TDWYearMonthInterval>(
                      months, {Support::TDWYearMonthInterval(1, 7, false), Support::TDWYearMonthInterval(0, 6, false)}, yearMonth));
    }
}
}

namespace QuarnSqlRunTest
{
namespace
{
    /// SUM and AVG of intervals made from a table of integers, as SQL text,
    /// each result cast to text: grouped, ungrouped, DISTINCT, and the
    /// factory's refusals and choices as the algebra leaves them.
    class IntervalAggregateSqlTest : public SqlRunFixture
    {
    protected:
        void SetUp() override
        {
            AddTable(u"N", {{u"K", SQL_INTEGER}, {u"V", SQL_INTEGER}},
                     {{quarn_int64(0), quarn_int64(3)},
                      {quarn_int64(1), quarn_int64(4)},
                      {quarn_int64(2), quarn_int64(5)},
                      {quarn_int64(3), quarn_int64(3)},
                      {quarn_int64(4), quarn_int64(10)},
                      {quarn_int64(5), std::monostate()},
                      {quarn_int64(6), quarn_int64(3)},
                      {quarn_int64(8), quarn_int64(40)},
                      {quarn_int64(9), std::monostate()}});
        }
    };

    TEST_F(IntervalAggregateSqlTest, GroupedUngroupedAndDistinctSumsAndAveragesOfIntervals)
    {
        // Groups by MOD(K, 3): 0 -> 3, 3, 3, NULL; 1 -> 4, 10; 2 -> 5, NULL, 40.
        const std::vector<std::pair<const char16_t*, std::vector<std::string>>> cases = {
            {u"SELECT CAST(SUM(CAST(V AS INTERVAL DAY(5))) AS VARCHAR(40)) FROM N", {"68"}},
            {u"SELECT CAST(AVG(CAST(V AS INTERVAL SECOND(9,3))) AS VARCHAR(40)) FROM N", {"9.714"}},
            {u"SELECT CAST(SUM(DISTINCT CAST(V AS INTERVAL DAY(5))) AS VARCHAR(40)) FROM N", {"62"}},
            {u"SELECT CAST(AVG(DISTINCT CAST(V AS INTERVAL SECOND(9,3))) AS VARCHAR(40)) FROM N", {"12.400"}},
            // Grouped by MOD(K, 3): each column in the group order.
            {u"SELECT CAST(SUM(CAST(V AS INTERVAL DAY(5))) AS VARCHAR(40)) FROM N GROUP BY MOD(K, 3) ORDER BY MOD(K, 3)",
             {"9", "14", "45"}},
            {u"SELECT CAST(AVG(CAST(V AS INTERVAL SECOND(9,3))) AS VARCHAR(40)) FROM N GROUP BY MOD(K, 3) ORDER BY MOD(K, 3)",
             {"3.000", "7.000", "22.500"}},
            {u"SELECT CAST(SUM(DISTINCT CAST(V AS INTERVAL DAY(5))) AS VARCHAR(40)) FROM N GROUP BY MOD(K, 3) ORDER BY MOD(K, 3)",
             {"3", "14", "45"}},
            {u"SELECT CAST(AVG(DISTINCT CAST(V AS INTERVAL SECOND(9,3))) AS VARCHAR(40)) FROM N GROUP BY MOD(K, 3) ORDER BY MOD(K, 3)",
             {"3.000", "7.000", "22.500"}},
            // A group of NULLs only is NULL.
            {u"SELECT CAST(SUM(CAST(V AS INTERVAL DAY(5))) AS VARCHAR(40)) FROM N WHERE K = 5 OR K = 9", {"NULL"}},
            {u"SELECT CAST(AVG(DISTINCT CAST(V AS INTERVAL SECOND(9,3))) AS VARCHAR(40)) FROM N WHERE V IS NULL", {"NULL"}},
            // The DISTINCT mean keeps the fraction, to the digits of its
            // argument's type: (3 + 4) / 2 s.
            {u"SELECT CAST(AVG(DISTINCT CAST(V AS INTERVAL SECOND(2,2))) AS VARCHAR(40)) FROM N WHERE V < 5", {"3.50"}},
            {u"SELECT CAST(MAX(CAST(V AS INTERVAL HOUR(4))) AS VARCHAR(40)) FROM N", {"40"}},
        };
        for (const auto& [sql, rows] : cases)
        {
            EXPECT_EQ(rows, Run(sql)) << QuarnAETreeTest::Narrow(quarn_wstring(sql));
        }
    }

    TEST_F(IntervalAggregateSqlTest, ACastToAnIntervalHoldsThePrecisionsItNames)
    {
        const std::vector<std::pair<const char16_t*, std::vector<std::string>>> cases = {
            {u"SELECT CAST(CAST('1.12345678' AS INTERVAL SECOND(2,3)) AS VARCHAR(40)) FROM N WHERE K = 0", {"1.123"}},
            {u"SELECT CAST(CAST('-1.9999' AS INTERVAL SECOND(2,2)) AS VARCHAR(40)) FROM N WHERE K = 0", {"-1.99"}},
            {u"SELECT CAST(CAST('99' AS INTERVAL DAY(2)) AS VARCHAR(40)) FROM N WHERE K = 0", {"99"}},
            {u"SELECT CAST(CAST(INTERVAL '1.123456' SECOND(2,6) AS INTERVAL SECOND(2,3)) AS VARCHAR(40)) FROM N WHERE K = 0", {"1.123"}},
            {u"SELECT CAST(CAST('12-1' AS INTERVAL YEAR(2) TO MONTH) AS VARCHAR(40)) FROM N WHERE K = 0", {"12-01"}},
        };
        for (const auto& [sql, rows] : cases)
        {
            EXPECT_EQ(rows, Run(sql)) << QuarnAETreeTest::Narrow(quarn_wstring(sql));
        }
        const std::vector<const char16_t*> overflows = {
            u"SELECT CAST(CAST('100' AS INTERVAL DAY(2)) AS VARCHAR(40)) FROM N WHERE K = 0",
            u"SELECT CAST(CAST(INTERVAL '150' DAY(3) AS INTERVAL DAY(2)) AS VARCHAR(40)) FROM N WHERE K = 0",
            u"SELECT CAST(CAST('123-1' AS INTERVAL YEAR(2) TO MONTH) AS VARCHAR(40)) FROM N WHERE K = 0",
            u"SELECT CAST(CAST(V AS INTERVAL DAY(1)) AS VARCHAR(40)) FROM N WHERE K = 4",
            // More fraction digits than any interval holds: a value's error,
            // not the statement's.
            u"SELECT CAST(CAST('1.1234567891' AS INTERVAL SECOND) AS VARCHAR(40)) FROM N WHERE K = 0",
        };
        for (const char16_t* sql : overflows)
        {
            std::string state;
            try
            {
                Run(sql);
            }
            catch (const Support::ErrorException& e)
            {
                state = QuarnAETreeTest::Narrow(e.GetMessageKeyOrText()) + " " + Support::SQLState(e.GetDiagState()).GetState();
            }
            EXPECT_NE(std::string::npos, state.find("22015")) << QuarnAETreeTest::Narrow(quarn_wstring(sql)) << ": " << state;
        }
    }

    TEST_F(IntervalAggregateSqlTest, ASumBeyondTheDeclaredLeadingPrecisionIsRefusedWhenRead)
    {
        // (query, the precision the error names): a CAST to an interval
        // has the leading precision it names, an interval literal its own.
        const std::vector<std::pair<const char16_t*, const char16_t*>> cases = {
            {u"SELECT CAST(SUM(INTERVAL '60' DAY(2)) AS VARCHAR(40)) FROM N WHERE K < 2", u"2"},
            {u"SELECT CAST(SUM(CAST(V * 100000000 AS INTERVAL DAY(9))) AS VARCHAR(40)) FROM N WHERE V < 10", u"9"},
            {u"SELECT CAST(SUM(DISTINCT CAST(V * 100000000 AS INTERVAL DAY(9))) AS VARCHAR(40)) FROM N WHERE V < 10", u"9"},
            {u"SELECT CAST(SUM(CAST(V * 10000 AS INTERVAL DAY(5))) AS VARCHAR(40)) FROM N WHERE V < 10", u"5"},
        };
        for (const auto& [sql, precision] : cases)
        {
            try
            {
                Run(sql);
                ADD_FAILURE() << "no error: " << QuarnAETreeTest::Narrow(quarn_wstring(sql));
            }
            catch (const QRSqlErrorException& e)
            {
                EXPECT_EQ(u"LeadingPrecisionExceeded", e.GetLocalizableDiagnostic().GetMessageKey());
                EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(precision)}, e.GetParameterTexts());
            }
        }
        // One row of the literal fits, and so does the DISTINCT sum of two.
        EXPECT_EQ(std::vector<std::string>{"60"}, Run(u"SELECT CAST(SUM(INTERVAL '60' DAY(2)) AS VARCHAR(40)) FROM N WHERE K = 0"));
        EXPECT_EQ(std::vector<std::string>{"60"},
                  Run(u"SELECT CAST(SUM(DISTINCT INTERVAL '60' DAY(2)) AS VARCHAR(40)) FROM N WHERE K < 2"));
    }
}
}
