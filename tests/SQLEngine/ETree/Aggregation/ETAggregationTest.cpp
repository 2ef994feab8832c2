// Aggregates and the grouping operators: each function's result over a group
// (NULLs skipped, the empty group), the merging of partial states, the hash
// aggregation's groups (NULL and the empty string apart, long keys, reading
// again after Reset), the one row of an ungrouped aggregation, and the
// materializer's choice of node and its refusal of too many columns.
#include "../../AETree/AETreeTestSupport.h"
#include "../ETValueTestSupport.h"
#include "../Relational/RelationalTestSupport.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/ETree/Relational/ETAggregation.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETDistinctAggregateFn.h"
#include "DSI/Client/DSIBinaryCollation.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnFactory.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETHashAggrFunctions.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

namespace QuarnETreeTest
{
namespace
{
    using Support::AutoPtr;
    using Support::SharedPtr;
    using Support::SqlTypeMetadata;

    /// One cell: NULL, or the bytes of the value.
    using Cell = std::optional<std::string>;

    // Takes the object's bytes as they lie in memory, so T must be trivially copyable and results
    // are compared bit for bit. By that measure -0.0 differs from 0.0, while a NaN equals a NaN of
    // the same bit pattern.
    template <typename T>
    Cell Bytes(const T& in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
    }

    /// A result read from a request: NULL or its bytes.
    Cell Read(ETDataRequest& io_request)
    {
        // NULL is tested before the buffer is touched. A value is copied by its length, not up to
        // a zero byte, so the cell stays valid when the request is used again and an empty string
        // stays apart from NULL.
        const Support::SqlData* data = io_request.GetSqlData();
        if (data->IsNull())
        {
            return std::nullopt;
        }
        return std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength());
    }

    class AggregateFunctionTest : public TypeFactoryFixture
    {
    protected:
        /// Drives a wrapper as the sort-based aggregation does over one
        /// group of argument values, and reads the result in the type.
        Cell OverGroup(AutoPtr<ETHashAggregateFn> in_fn, const std::vector<Cell>& in_values,
                       quarn_int16 in_resultType, bool in_unsigned = false)
        {
            // The wrapper reads its argument from this operand, and feed is the handle for
            // changing what the operand delivers. A test value is therefore set on feed first and
            // picked up by the next Update.
            ValueFeed* feed = nullptr;
            SharedPtr<ETValueExpr> operand = ValueFeed::Null(&feed);
            ETHashAggrFnWrapper wrapper(std::move(in_fn), operand);
            wrapper.Open();
            wrapper.Reset();
            for (const Cell& value : in_values)
            {
                // A NULL changes the flag alone and leaves the previous value's bytes in place. A
                // function that failed to check the flag would take in the previous value a second
                // time and give a wrong result.
                feed->m_isNull = !value.has_value();
                if (value)
                {
                    feed->m_bytes.assign(value->begin(), value->end());
                }
                wrapper.Update();
            }
            AutoPtr<SqlTypeMetadata> type = Type(in_resultType, in_unsigned);
            ETDataRequest request(type.Get(), false);
            request.SetMaxSize(-1);
            // The comma operator runs RetrieveData first and then hands the filled request to
            // Read. The second read checks that fetching a result does not use up or change the
            // state.
            const Cell first = Read((wrapper.RetrieveData(request), request));
            EXPECT_EQ(first, Read((wrapper.RetrieveData(request), request))) << "reading twice gives the same";
            return first;
        }

        // Makes a function for one argument type. Fn<T> gets a raw pointer to the metadata, so the
        // metadata is stored in m_types first. T must be the C type of in_argType, since it
        // decides how the argument bytes are read.
        template <template <typename> class Fn, typename T>
        AutoPtr<ETHashAggregateFn> New(quarn_int16 in_argType, quarn_int32 in_id, bool in_unsigned = false)
        {
            m_types.push_back(Type(in_argType, in_unsigned));
            return AutoPtr<ETHashAggregateFn>(new Fn<T>(m_types.back().Get(), in_id, 0));
        }

        AutoPtr<ETHashAggregateFn> Char(quarn_int32 in_id)
        {
            m_types.push_back(Type(SQL_VARCHAR));
            // An empty collator pointer is passed, so these character tests run without a
            // collation of a column.
            return AutoPtr<ETHashAggregateFn>(
                new ETExtremeCharHashAggrFn(m_types.back().Get(), in_id, AutoPtr<DSI::ICollator>()));
        }

        // Owns the argument types for the whole test. When the vector grows it moves the owning
        // pointers, not the metadata, so the raw pointers the functions were given stay valid.
        std::vector<AutoPtr<SqlTypeMetadata>> m_types;
    };

    TEST_F(AggregateFunctionTest, EachFunctionSkipsNullsAndGivesItsEmptyGroupValue)
    {
        const Cell none;
        // 2^53 is the point after which a double can no longer hold every integer. A sum kept in a
        // double would turn 2^53 + 1 back into 2^53, so this value shows whether integers are
        // added exactly.
        const quarn_int64 big = quarn_int64(1) << 53;
        // COUNT counts non-NULL arguments and is 0, never NULL, over none.
        EXPECT_EQ(Bytes<quarn_int64>(1), OverGroup(MakeAutoPtr<ETCountHashAggrFn>(m_types.emplace_back(Type(SQL_INTEGER)).Get(), 1, 0),
                                                   {none, Bytes<quarn_int32>(5)}, SQL_BIGINT));
        // Uses the INTEGER type that the statement before has just put into m_types.
        EXPECT_EQ(Bytes<quarn_int64>(0), OverGroup(MakeAutoPtr<ETCountHashAggrFn>(m_types.back().Get(), 1, 0),
                                                   {none, none}, SQL_BIGINT));
        // COUNT(*) takes no argument type and counts rows, so three NULLs give 3 where COUNT of a
        // column gives 0.
        EXPECT_EQ(Bytes<quarn_int64>(3), OverGroup(Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0),
                                                   {none, none, none}, SQL_BIGINT));
        EXPECT_EQ(Bytes<quarn_int64>(0), OverGroup(Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0),
                                                   {}, SQL_BIGINT));

        // SUM adds integers exactly into a BIGINT: 2^53 + 1 stays, a total
        // past 64 bits fails however the rows came, one that comes back does not.
        constexpr quarn_int64 max64 = std::numeric_limits<quarn_int64>::max();
        EXPECT_EQ(Bytes<quarn_int64>(big + 1),
                  OverGroup(New<ETSumHashAggrFn, quarn_int64>(SQL_BIGINT, 7), {Bytes(big), none, Bytes<quarn_int64>(1)}, SQL_BIGINT));
        // The running total goes from max64 to max64 + 1 and back to max64. The state must
        // therefore hold more than 64 bits, and the range can be judged on the finished total but
        // not after each row.
        EXPECT_EQ(Bytes<quarn_int64>(max64),
                  OverGroup(New<ETSumHashAggrFn, quarn_int64>(SQL_BIGINT, 7),
                            {Bytes(max64), Bytes<quarn_int64>(1), Bytes<quarn_int64>(-1)}, SQL_BIGINT));
        // BIT values are added as numbers and delivered as BIGINT: 1 + 1 is 2, which a BIT result
        // could not hold.
        EXPECT_EQ(Bytes<quarn_int64>(2), OverGroup(New<ETSumHashAggrFn, quarn_uint8>(SQL_BIT, 7),
                                                   {Bytes<quarn_uint8>(1), none, Bytes<quarn_uint8>(1)}, SQL_BIGINT));
        EXPECT_EQ(u"ArithmeticOverflowError", QuarnAETreeTest::SqlErrorKeyOf([&] {
                      OverGroup(New<ETSumHashAggrFn, quarn_int64>(SQL_BIGINT, 7), {Bytes(max64), Bytes<quarn_int64>(1)},
                                SQL_BIGINT);
                  }));
        // The same check at the lower end: the smallest value plus -1 lies one below the 64-bit
        // range.
        EXPECT_EQ(u"ArithmeticOverflowError", QuarnAETreeTest::SqlErrorKeyOf([&] {
                      OverGroup(New<ETSumHashAggrFn, quarn_int64>(SQL_BIGINT, 7),
                                {Bytes(std::numeric_limits<quarn_int64>::min()), Bytes<quarn_int64>(-1)}, SQL_BIGINT);
                  }));
        // Without a non-NULL value SUM is NULL, not 0, whether the group has rows of NULLs or no
        // rows. The state must thus remember whether it has seen a value, because a total of 0
        // alone would not tell.
        EXPECT_EQ(none, OverGroup(New<ETSumHashAggrFn, quarn_int32>(SQL_INTEGER, 7), {none, none}, SQL_BIGINT));
        EXPECT_EQ(none, OverGroup(New<ETSumHashAggrFn, quarn_int32>(SQL_INTEGER, 7), {}, SQL_BIGINT));

        // AVG of 1 and 2 is 1.5, not 1.
        EXPECT_EQ(Bytes<double>(1.5), OverGroup(New<ETAvgHashAggrFn, quarn_int32>(SQL_INTEGER, 0),
                                                {Bytes<quarn_int32>(1), none, Bytes<quarn_int32>(2)}, SQL_DOUBLE));
        // An empty group gives NULL, so the division by a count of zero must not be carried out.
        EXPECT_EQ(none, OverGroup(New<ETAvgHashAggrFn, double>(SQL_DOUBLE, 0), {}, SQL_DOUBLE));

        // MIN and MAX order by the representation's sign.
        EXPECT_EQ(Bytes<quarn_uint8>(100), OverGroup(New<ETMinHashAggrFn, quarn_uint8>(SQL_TINYINT, 4, true),
                                                     {Bytes<quarn_uint8>(200), Bytes<quarn_uint8>(100)}, SQL_TINYINT, true));
        // The same byte 0xC8 is 200 in the unsigned case above and -56 here. Unsigned, 100 is the
        // smaller value; signed, -56 is. The template argument and the metadata's sign have to
        // agree for both to hold.
        EXPECT_EQ(Bytes<quarn_int8>(-56), OverGroup(New<ETMinHashAggrFn, quarn_int8>(SQL_TINYINT, 4),
                                                    {Bytes<quarn_int8>(-56), Bytes<quarn_int8>(100)}, SQL_TINYINT));
        // A maximum that started from 0 would return 0 here. The first non-NULL value has to be
        // taken as it is.
        EXPECT_EQ(Bytes<quarn_int32>(-5), OverGroup(New<ETMaxHashAggrFn, quarn_int32>(SQL_INTEGER, 3),
                                                    {Bytes<quarn_int32>(-5), none}, SQL_INTEGER));
        EXPECT_EQ(none, OverGroup(New<ETMaxHashAggrFn, quarn_int32>(SQL_INTEGER, 3), {none}, SQL_INTEGER));

        // Character MIN delivers the winner at its own length.
        EXPECT_EQ(Cell("abc"), OverGroup(Char(4), {Cell("abcdefghij"), none, Cell("abc")}, SQL_VARCHAR));
        // "b" beats the longer "abcdefghij" because the first character decides, and it must come
        // back with length 1, without a rest of the value it replaced. The empty string that
        // follows does not displace it.
        EXPECT_EQ(Cell("b"), OverGroup(Char(3), {Cell("abcdefghij"), Cell("b"), Cell("")}, SQL_VARCHAR));
        EXPECT_EQ(none, OverGroup(Char(3), {none}, SQL_VARCHAR));
    }

    // Works with the parts beneath the wrapper: a manager that initializes, merges, reads and
    // releases states, and an updater that adds rows to them. Each case fills two states
    // separately and expects the merged one to equal a single pass over both sets of rows.
    TEST_F(AggregateFunctionTest, MergedStatesAreTheStateOfBothGroupsOfRows)
    {
        // One allocator serves all the cases, so the block count at the end covers storage left
        // behind by any of them.
        ETAggStateAllocator allocator;
        struct Merge
        {
            AutoPtr<ETHashAggregateFn> m_fn;
            std::vector<Cell> m_left;
            std::vector<Cell> m_right;
            quarn_int16 m_resultType;
            Cell m_expected;
        };
        std::vector<Merge> cases;
        cases.push_back({Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0),
                         {Cell(), Cell()}, {Cell(), Cell(), Cell()}, SQL_BIGINT, Bytes<quarn_int64>(5)});
        cases.push_back({Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0), {}, {}, SQL_BIGINT,
                         Bytes<quarn_int64>(0)});
        // The left side saw no rows. Its empty state must add nothing and must not make the result
        // NULL, so the total is the right side's -5.
        cases.push_back({New<ETSumHashAggrFn, quarn_int32>(SQL_INTEGER, 7), {}, {Bytes<quarn_int32>(-5)}, SQL_BIGINT,
                         Bytes<quarn_int64>(-5)});
        // Two empty sides stay empty: the merge must keep the fact that no value was seen, or the
        // result would be 0 instead of NULL.
        cases.push_back({New<ETSumHashAggrFn, quarn_int32>(SQL_INTEGER, 7), {}, {}, SQL_BIGINT, Cell()});
        // Each half within 64 bits, their total not: the merge keeps every bit.
        cases.push_back({New<ETSumHashAggrFn, quarn_int64>(SQL_BIGINT, 7),
                         {Bytes(std::numeric_limits<quarn_int64>::max()), Bytes<quarn_int64>(1)},
                         {Bytes<quarn_int64>(-2)}, SQL_BIGINT, Bytes(std::numeric_limits<quarn_int64>::max() - 1)});
        // Sums and counts are merged, not averages: (1 + 2 + 6) / 3 is 3.0, while the mean of the
        // two partial averages 1 and 4 would be 2.5.
        cases.push_back({New<ETAvgHashAggrFn, quarn_int32>(SQL_INTEGER, 0), {Bytes<quarn_int32>(1)},
                         {Bytes<quarn_int32>(2), Bytes<quarn_int32>(6)}, SQL_DOUBLE, Bytes<double>(3.0)});
        // The right state holds no value. If the merge read it as 0, that would win over -5.
        cases.push_back({New<ETMaxHashAggrFn, quarn_int32>(SQL_INTEGER, 3), {Bytes<quarn_int32>(-5)}, {}, SQL_INTEGER,
                         Bytes<quarn_int32>(-5)});
        // The winner comes from the right side and is longer than the left one, so the merged
        // state cannot simply reuse the left value's storage size.
        cases.push_back({Char(3), {Cell("a")}, {Cell("abc")}, SQL_VARCHAR, Cell("abc")});
        // With nothing on the left, MIN must take over the right value. An empty left state read
        // as an empty string would win instead, since it sorts before "zz".
        cases.push_back({Char(4), {}, {Cell("zz")}, SQL_VARCHAR, Cell("zz")});
        for (Merge& c : cases)
        {
            // The name is fetched up front so that a failed expectation says which function it
            // was.
            const std::string name = c.m_fn->GetLogString().GetAsAnsiString(Support::ENC_UTF8);
            AutoPtr<ETAggrFnStateManager> manager(c.m_fn->CreateStateManager());
            ValueFeed* feed = nullptr;
            // Held here: the COUNT(*) updater does not keep its operand.
            SharedPtr<ETValueExpr> operand = ValueFeed::Null(&feed);
            AutoPtr<ETAggrFnStateUpdater> updater(c.m_fn->CreateStateUpdater(operand));
            // The caller provides the memory for the states. Four 64-bit words are enough for the
            // functions used here and give the alignment of a 64-bit integer; a function with a
            // larger state would need more words.
            std::vector<quarn_uint64> left(4), right(4), out(4);
            manager->InitializeState(left.data());
            manager->InitializeState(right.data());
            manager->InitializeState(out.data());
            // A single updater fills both states. The target state is passed with each Update, so
            // the left and right rows stay apart although they come through the same feed.
            for (auto [values, state] : {std::pair{&c.m_left, left.data()}, std::pair{&c.m_right, right.data()}})
            {
                for (const Cell& value : *values)
                {
                    feed->m_isNull = !value.has_value();
                    if (value)
                    {
                        feed->m_bytes.assign(value->begin(), value->end());
                    }
                    updater->Update(allocator, state);
                }
            }
            // Takes an allocator for each of the three states, because a state may refer to blocks
            // outside its own words. Here the three are the same object.
            manager->MergeState(allocator, left.data(), allocator, right.data(), allocator, out.data());
            AutoPtr<SqlTypeMetadata> type = Type(c.m_resultType);
            ETDataRequest request(type.Get(), false);
            request.SetMaxSize(-1);
            manager->RetrieveDataFromState(allocator, request, out.data());
            EXPECT_EQ(c.m_expected, Read(request)) << name;
            // Just the merged state is released. For the count below to be 0, MergeState must have
            // freed or taken over the blocks of left and right, so neither may be used after the
            // merge.
            manager->ReleaseState(allocator, out.data());
        }
        EXPECT_EQ(0u, allocator.GetBlockCount()) << "merges leave no storage behind";
    }

    TEST_F(AggregateFunctionTest, VarianceAndDeviationDivideByTheCountOrOneLess)
    {
        // These values have the sum 40 and the mean 5. The squared deviations are 9, 1, 1, 1, 0,
        // 0, 4 and 16, together 32, from which the expected results below follow.
        std::vector<Cell> eight;
        for (quarn_int32 x : {2, 4, 4, 4, 5, 5, 7, 9})
        {
            eight.push_back(Bytes(x));
        }
        m_types.push_back(Type(SQL_INTEGER));
        SqlTypeMetadata* integer = m_types.back().Get();
        using Var = ETVarAggrFn<quarn_int32>;
        using StdDev = ETStdDevAggrFn<quarn_int32>;
        // The last argument picks the divisor: true divides by n, false by n - 1. Here 32 / 8 is
        // 4.0 and its root 2.0, both exact in a double, so these two results can be compared by
        // their bytes.
        EXPECT_EQ(Bytes(4.0), OverGroup(MakeAutoPtr<Var>(integer, 9, 0, true), eight, SQL_DOUBLE));
        EXPECT_EQ(Bytes(2.0), OverGroup(MakeAutoPtr<StdDev>(integer, 6, 0, true), eight, SQL_DOUBLE));
        const Cell sample = OverGroup(MakeAutoPtr<Var>(integer, 8, 0, false), eight, SQL_DOUBLE);
        // The sample form can be NULL, so the value is checked before it is dereferenced. 32 / 7
        // has no exact double and is compared with a tolerance.
        ASSERT_TRUE(sample);
        EXPECT_NEAR(32.0 / 7.0, *reinterpret_cast<const double*>(sample->data()), 1e-12);
        // One value: the sample forms have no divisor, the population forms are 0.
        EXPECT_EQ(Cell(), OverGroup(MakeAutoPtr<Var>(integer, 8, 0, false), {Bytes<quarn_int32>(3)}, SQL_DOUBLE));
        // The NULL does not count as a second value: n is 1, n - 1 is 0, and the result is NULL.
        EXPECT_EQ(Cell(), OverGroup(MakeAutoPtr<StdDev>(integer, 5, 0, false), {Bytes<quarn_int32>(3), Cell()}, SQL_DOUBLE));
        EXPECT_EQ(Bytes(0.0), OverGroup(MakeAutoPtr<Var>(integer, 9, 0, true), {Bytes<quarn_int32>(3)}, SQL_DOUBLE));
        // With no rows n itself is 0, so even the population form has no divisor and gives NULL.
        EXPECT_EQ(Cell(), OverGroup(MakeAutoPtr<StdDev>(integer, 6, 0, true), {}, SQL_DOUBLE));
        EXPECT_EQ(u"ETStdDevtAggrFn - Sample", StdDev(integer, 5, 0, false).GetLogString());

        // Two partial states merge into the statistics of all four values.
        Var var(integer, 8, 0, false);
        AutoPtr<ETAggrFnStateManager> manager(var.CreateStateManager());
        ValueFeed* feed = nullptr;
        SharedPtr<ETValueExpr> operand = ValueFeed::Null(&feed);
        AutoPtr<ETAggrFnStateUpdater> updater(var.CreateStateUpdater(operand));
        ETAggStateAllocator allocator;
        // The output words start out filled and are not passed to InitializeState, unlike in the
        // merge test above. MergeState must therefore set whatever it needs in the output and not
        // build on what is there.
        std::vector<quarn_uint64> left(4), right(4), out(4, 0xFFFFFFFF);
        manager->InitializeState(left.data());
        manager->InitializeState(right.data());
        // The left state gets 1 and 2, the right one 3 and 4. Each half has squared deviations of
        // 0.5 around its own mean, 1.5 and 3.5. The distance between the means adds 4, which gives
        // 5 in total and 5 / 3 for the sample form. Adding the two partial sums alone would miss
        // that part.
        for (auto [x, state] : {std::pair{1, left.data()}, {2, left.data()}, {3, right.data()}, {4, right.data()}})
        {
            feed->Set(static_cast<quarn_int32>(x));
            updater->Update(allocator, state);
        }
        manager->MergeState(allocator, left.data(), allocator, right.data(), allocator, out.data());
        AutoPtr<SqlTypeMetadata> type = Type(SQL_DOUBLE);
        ETDataRequest request(type.Get(), false);
        manager->RetrieveDataFromState(allocator, request, out.data());
        EXPECT_NEAR(5.0 / 3.0, *static_cast<const double*>(request.GetSqlData()->GetBuffer()), 1e-12);
    }

    TEST_F(AggregateFunctionTest, DistinctAggregatesSeeEachNonNullValueOnce)
    {
        struct Case
        {
            const char* m_name;
            AutoPtr<ETHashAggregateFn> m_fn;
            // A raw pointer that the loop below hands to an AutoPtr, so each getter is freed with
            // its node. It is null for the numeric cases and a binary sort key getter for text.
            Support::ISortKeyGetter* m_getter;
            std::vector<Cell> m_values;
            quarn_int16 m_resultType;
            Cell m_expected;
        };
        std::vector<Case> cases;
        m_types.push_back(Type(SQL_INTEGER));
        SqlTypeMetadata* integer = m_types.back().Get();
        // 5, NULL, 5 and 7 hold two distinct values, as the NULL does not count as one.
        cases.push_back({"COUNT", MakeAutoPtr<ETCountHashAggrFn>(integer, 1, 1), nullptr,
                         {Bytes<quarn_int32>(5), Cell(), Bytes<quarn_int32>(5), Bytes<quarn_int32>(7)}, SQL_BIGINT,
                         Bytes<quarn_int64>(2)});
        // 5 + 7 is 12; with the repeated 5 it would be 17.
        cases.push_back({"SUM", New<ETSumHashAggrFn, quarn_int32>(SQL_INTEGER, 7), nullptr,
                         {Bytes<quarn_int32>(5), Bytes<quarn_int32>(5), Bytes<quarn_int32>(7)}, SQL_BIGINT,
                         Bytes<quarn_int64>(12)});
        // The repeated 1 is left out of both the sum and the count: (1 + 4) / 2 is 2.5, where all
        // three rows would give 2.0.
        cases.push_back({"AVG", New<ETAvgHashAggrFn, quarn_int32>(SQL_INTEGER, 0), nullptr,
                         {Bytes<quarn_int32>(1), Bytes<quarn_int32>(1), Bytes<quarn_int32>(4)}, SQL_DOUBLE, Bytes(2.5)});
        cases.push_back({"COUNT of NULLs", MakeAutoPtr<ETCountHashAggrFn>(integer, 1, 1), nullptr, {Cell(), Cell()},
                         SQL_BIGINT, Bytes<quarn_int64>(0)});
        cases.push_back({"SUM of NULLs", New<ETSumHashAggrFn, quarn_int32>(SQL_INTEGER, 7), nullptr, {Cell()}, SQL_BIGINT,
                         Cell()});
        cases.push_back({"SUM of -0, 0 and 2", New<ETSumHashAggrFn, double>(SQL_DOUBLE, 7), nullptr,
                         {Bytes(-0.0), Bytes(0.0), Bytes(2.0)}, SQL_DOUBLE, Bytes(2.0)});
        m_types.push_back(Type(SQL_VARCHAR));
        // The empty string is a value like the others, so "a", "b" and "" make 3.
        cases.push_back({"COUNT of text", MakeAutoPtr<ETCountHashAggrFn>(m_types.back().Get(), 1, 1),
                         new DSI::DSIBinarySortKeyGetter(), {Cell("a"), Cell("b"), Cell("a"), Cell("")}, SQL_BIGINT,
                         Bytes<quarn_int64>(3)});
        for (Case& c : cases)
        {
            ValueFeed* feed = nullptr;
            // The node takes over the function and the sort key getter, so c.m_fn is empty from
            // here on. The expected value and the name stay in the case.
            ETDistinctAggregateFn node(std::move(c.m_fn), ValueFeed::Null(&feed),
                                       AutoPtr<Support::ISortKeyGetter>(c.m_getter), nullptr);
            // The second round feeds the same values to the same node. Reset has to forget the
            // values seen as well as the total, otherwise each value would be skipped as a
            // duplicate and COUNT would drop to 0.
            for (int group = 0; group < 2; ++group)
            {
                node.Reset();
                for (const Cell& value : c.m_values)
                {
                    feed->m_isNull = !value.has_value();
                    if (value)
                    {
                        feed->m_bytes.assign(value->begin(), value->end());
                    }
                    node.Update();
                }
                AutoPtr<SqlTypeMetadata> type = Type(c.m_resultType);
                ETDataRequest request(type.Get(), false);
                node.RetrieveData(request);
                EXPECT_EQ(c.m_expected, Read(request)) << c.m_name << ", group " << group;
                node.RetrieveData(request);
                EXPECT_EQ(c.m_expected, Read(request)) << c.m_name << " read again";
            }
        }
    }

    TEST_F(AggregateFunctionTest, TheStateAllocatorRefusesHandlesItDoesNotHold)
    {
        ETAggStateAllocator allocator;
        const quarn_uint64 first = allocator.Create(4);
        // Handles start at 1 and not at 0.
        EXPECT_EQ(1u, first);
        allocator.Free(first);
        // A freed handle is no longer held, so freeing it again is an error and not a silent
        // no-op.
        EXPECT_EQ(u"InvalidAllocationHandle", QuarnAETreeTest::SqlErrorKeyOf([&] { allocator.Free(first); }));
        allocator.Clear();
        // Clear drops the blocks but does not restart the numbering, so the next handle is 2 and
        // the old handle 1 does not come to name a new block.
        EXPECT_EQ(2u, allocator.Create(1)) << "handles keep counting";
        // A wrapper's child 1 does not exist.
        ETHashAggrFnWrapper wrapper(Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0),
                                    SharedPtr<ETValueExpr>());
        // The wrapper was given no operand, as COUNT(*) needs none, and therefore reports no
        // children.
        EXPECT_EQ(0u, wrapper.GetChildCount());
        EXPECT_EQ(u"ETCountHashAggrFn", wrapper.GetLogString());
        // The wrapper refuses a bad child index as an invalid argument, while the function inside
        // it refuses GetChild as an operation, whatever the index.
        EXPECT_THROW(wrapper.GetChild(1), QRInvalidArgumentException);
        EXPECT_EQ("GetChild", RefusedOperation([&] { wrapper.GetHashAggrFn()->GetChild(0); }));
    }

    /// Rows of a VARCHAR key and a BIGINT value, given by the test.
    class Rows : public RelationStub
    {
    public:
        explicit Rows(std::vector<std::vector<Cell>> in_rows) : m_data(std::move(in_rows)) {}

        // Position -1 is before the first row, since DoMove steps forward before it delivers.
        // Reset goes back to the same place.
        void Open(const Context&) override { m_position = -1; m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        // Rewinds without touching m_passes, so the passes add up over the life of the object.
        void Reset() override { m_position = -1; }
        quarn_uint16 GetColumnCount() const override { return 2; }

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            // Needs a successful move first. At position -1 the cast gives a huge index and at()
            // throws instead of reading outside the data.
            const Cell& cell = m_data.at(static_cast<size_t>(m_position)).at(in_column);
            if (!cell)
            {
                io_request.GetSqlData()->SetNull(true);
                return false;
            }
            // An empty cell goes out as a valid address with length 0 and so stays a value,
            // distinct from the NULL handled above. The byte is static, so its address is still
            // good after the call returns.
            static const char s_empty = 0;
            return io_request.SatisfyWith(cell->empty() ? &s_empty : cell->data(), static_cast<quarn_uint32>(cell->size()));
        }

        // Counts how often the end of the rows was hit, which shows how many times an aggregation
        // read its input through.
        int m_passes = 0;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            // At the end the position stays on the last row, so a further move returns false again
            // and counts another pass. The size is cast to int so that the comparison is made
            // between signed numbers.
            if (m_position + 1 >= static_cast<int>(m_data.size()))
            {
                ++m_passes;
                return false;
            }
            ++m_position;
            // Called once the position points to the new row and before the move returns, which
            // lets a test act in the middle of an operator's read.
            if (m_onRow)
            {
                m_onRow(m_position);
            }
            return true;
        }

    public:
        std::function<void(int)> m_onRow;
        int m_position = -1;

    private:
        std::vector<std::vector<Cell>> m_data;
        bool m_isOpen = false;
    };

    class GroupingOperatorTest : public TypeFactoryFixture
    {
    protected:
        /// The node over the rows: the key, COUNT(*), SUM(value), MAX(key).
        AutoPtr<ETRelationalExpr> Over(std::vector<std::vector<Cell>> in_rows, bool in_hashed,
                                               const std::atomic<bool>* in_cancelFlag = nullptr)
        {
            Rows* rows = new Rows(std::move(in_rows));
            // Kept for looking at the input after the node has taken ownership of it. It is valid
            // as long as that node lives, and each call of Over replaces it.
            m_rows = rows;
            AutoPtr<ETRelationalExpr> operand(rows);
            AutoPtr<ETValueList> list(new ETValueList());
            // The hashed form carries the key as its first output column, which moves the
            // aggregates one place to the right. Drain has to be told so: 1 key column for a
            // hashed node, 0 for an ungrouped one.
            if (in_hashed)
            {
                list->AppendNode(SharedPtr<ETValueExpr>(new ETColumnRef(rows, 0, false)));
            }
            list->AppendNode(SharedPtr<ETValueExpr>(
                new ETHashAggrFnWrapper(Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0),
                                        SharedPtr<ETValueExpr>())));
            list->AppendNode(SharedPtr<ETValueExpr>(new ETHashAggrFnWrapper(
                MakeAutoPtr<ETSumHashAggrFn<quarn_int64>>(m_bigint.Get(), 7, 0),
                SharedPtr<ETValueExpr>(new ETColumnRef(rows, 1, false)))));
            list->AppendNode(SharedPtr<ETValueExpr>(new ETHashAggrFnWrapper(
                MakeAutoPtr<ETExtremeCharHashAggrFn>(m_varchar.Get(), 3, AutoPtr<DSI::ICollator>()),
                SharedPtr<ETValueExpr>(new ETColumnRef(rows, 0, false)))));
            if (!in_hashed)
            {
                return MakeAutoPtr<ETAggregation>(std::move(operand), std::move(list), &m_columnSource, in_cancelFlag, false);
            }
            AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
            // The same types in the same order as the two columns of Rows: the VARCHAR key, then
            // the BIGINT value. The casts give both list elements one type.
            for (quarn_int16 type : {quarn_int16(SQL_VARCHAR), quarn_int16(SQL_BIGINT)})
            {
                AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                columns->AddColumn(AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(Type(type), std::move(metadata))));
            }
            return MakeAutoPtr<ETHashAggregation>(std::move(operand), std::move(list), &m_columnSource,
                                                       std::move(columns), in_cancelFlag, nullptr, 1);
        }

        /// Each output row as text: key|count|sum|max, "-" for NULL.
        std::vector<std::string> Drain(ETRelationalExpr& in_node, quarn_uint16 in_keyColumns)
        {
            std::vector<std::string> lines;
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            // Moves until the node reports no more rows, so a node that delivered a row too many
            // would add a line and fail the comparison.
            while (in_node.Move(next))
            {
                std::string line;
                if (1 == in_keyColumns)
                {
                    line = Text(in_node, 0, m_varchar.Get()) + "|";
                }
                ETDataRequest count(m_bigint.Get(), false);
                in_node.RetrieveData(in_keyColumns, count);
                // COUNT is never NULL and is read directly. SUM can be, and is tested before its
                // buffer is read.
                line += std::to_string(*static_cast<const quarn_int64*>(count.GetSqlData()->GetBuffer())) + "|";
                ETDataRequest sum(m_bigint.Get(), false);
                in_node.RetrieveData(static_cast<quarn_uint16>(in_keyColumns + 1), sum);
                line += sum.GetSqlData()->IsNull()
                            ? std::string("-")
                            : std::to_string(*static_cast<const quarn_int64*>(sum.GetSqlData()->GetBuffer()));
                line += "|" + Text(in_node, static_cast<quarn_uint16>(in_keyColumns + 2), m_varchar.Get());
                lines.push_back(line);
            }
            return lines;
        }

        // Values are put in quotes so that the empty string shows as '' and cannot be confused
        // with the - that stands for NULL.
        static std::string Text(ETRelationalExpr& in_node, quarn_uint16 in_column, SqlTypeMetadata* in_type)
        {
            ETDataRequest request(in_type, false);
            request.SetMaxSize(-1);
            in_node.RetrieveData(in_column, request);
            const Cell cell = Read(request);
            return cell ? "'" + *cell + "'" : std::string("-");
        }

        // The nodes and requests take raw pointers to these types. As members of the fixture they
        // outlive the nodes, which are local to the test bodies.
        AutoPtr<SqlTypeMetadata> m_bigint = Type(SQL_BIGINT);
        AutoPtr<SqlTypeMetadata> m_varchar = Type(SQL_VARCHAR);
        AEValueList m_columnSource;
        Rows* m_rows = nullptr;
    };

    TEST_F(GroupingOperatorTest, HashGroupsKeepNullAndTheEmptyStringApartAndComeAgainAfterReset)
    {
        const std::string longKey(700, 'k');
        // Seven rows in four groups, with the members of a group apart from each other: "a" sums 1
        // and a NULL to 1, the NULL key 2 + 16 to 18, the empty key has 4, and the long key 8 + 32
        // to 40.
        AutoPtr<ETRelationalExpr> node = Over(
            {
                {Cell("a"), Bytes<quarn_int64>(1)},
                {Cell(), Bytes<quarn_int64>(2)},
                {Cell(""), Bytes<quarn_int64>(4)},
                {Cell("a"), Cell()},
                {Cell(longKey), Bytes<quarn_int64>(8)},
                {Cell(), Bytes<quarn_int64>(16)},
                {Cell(longKey), Bytes<quarn_int64>(32)},
            },
            true);
        node->Open(ETRelationalExpr::Context());
        // Groups are expected in the order in which their keys first appear, and the comparison
        // depends on it. The NULL keys form one group, whose MAX of the key is NULL because it has
        // no non-NULL value.
        const std::vector<std::string> expected = {"'a'|2|1|'a'", "-|2|18|-", "''|1|4|''",
                                                   "'" + longKey + "'|2|40|'" + longKey + "'"};
        EXPECT_EQ(expected, Drain(*node, 1));
        node->Reset();
        EXPECT_EQ(expected, Drain(*node, 1)) << "the input is read again";
        // One pass for each drain. Delivering the groups and reporting the end do not read the
        // input again.
        EXPECT_EQ(2, m_rows->m_passes);
        node->Close();
        EXPECT_EQ(ET_NT_HASH_AGGREGATION, node->GetNodeType());
        // The node has four output columns, 0 to 3, so 4 is the first number refused.
        EXPECT_THROW(node->GetColumn(4), QRInvalidArgumentException);
    }

    TEST_F(GroupingOperatorTest, NoRowsGiveNoGroupsButOneUngroupedRowOfEmptySetValues)
    {
        AutoPtr<ETRelationalExpr> hashed = Over({}, true);
        hashed->Open(ETRelationalExpr::Context());
        // A group needs at least one row, so with grouping no input means no output.
        EXPECT_TRUE(Drain(*hashed, 1).empty());
        hashed->Close();

        AutoPtr<ETRelationalExpr> ungrouped = Over({}, false);
        ungrouped->Open(ETRelationalExpr::Context());
        // COUNT is 0, SUM and MAX are NULL. The node must remember that it has delivered its row,
        // as the empty input alone cannot tell it when to stop.
        EXPECT_EQ(std::vector<std::string>{"0|-|-"}, Drain(*ungrouped, 0)) << "one row, then no more";
        ungrouped->Reset();
        EXPECT_EQ(std::vector<std::string>{"0|-|-"}, Drain(*ungrouped, 0)) << "the row again after Reset";
        ungrouped->Close();

        AutoPtr<ETRelationalExpr> some = Over({{Cell("b"), Bytes<quarn_int64>(3)}, {Cell("c"), Cell()}}, false);
        some->Open(ETRelationalExpr::Context());
        // The NULL value counts as a row but adds nothing to the sum: two rows, total 3, largest
        // key 'c'.
        EXPECT_EQ(std::vector<std::string>{"2|3|'c'"}, Drain(*some, 0));
        some->Close();
    }

    TEST_F(GroupingOperatorTest, ACanceledAggregationEndsWithOperationCanceled)
    {
        // Set before the node is opened. Open still succeeds, and the first Move is what ends with
        // the error.
        std::atomic<bool> canceled(true);
        Rows* rows = new Rows({{Cell("a"), Bytes<quarn_int64>(1)}});
        AutoPtr<ETValueList> list(new ETValueList());
        list->AppendNode(SharedPtr<ETValueExpr>(new ETHashAggrFnWrapper(
            Quarn::Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0), SharedPtr<ETValueExpr>())));
        ETAggregation node(AutoPtr<ETRelationalExpr>(rows), std::move(list), &m_columnSource, &canceled, false);
        node.Open(ETRelationalExpr::Context());
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        try
        {
            node.Move(next);
            ADD_FAILURE() << "no cancel";
        }
        catch (const QRSqlEngineException& e)
        {
            // The message key is checked too, since other failures can also arrive as a
            // QRSqlEngineException.
            EXPECT_EQ(u"OperationCanceled", e.GetLocalizableDiagnostic().GetMessageKey());
        }
        // Closing is still allowed after a move that ended in an exception.
        node.Close();

        // A cancel raised while the hash aggregation reads its input ends the
        // read, not only the next move.
        canceled = false;
        // 5000 rows of one key, enough for the cancel to fall well inside the read. The node gets
        // the address of canceled, which is declared earlier and so outlives it.
        AutoPtr<ETRelationalExpr> hashed =
            Over(std::vector<std::vector<Cell>>(5000, std::vector<Cell>{Cell("k"), Bytes<quarn_int64>(1)}), true, &canceled);
        // Raises the flag on row 2000, counted from 0, while the aggregation is reading. The "or"
        // keeps it raised on the rows that follow.
        m_rows->m_onRow = [&](int in_row) { canceled = canceled || (2000 == in_row); };
        hashed->Open(ETRelationalExpr::Context());
        // The first move has to read the whole input to build the groups, so the cancel falls
        // within this one call.
        EXPECT_THROW(hashed->Move(next), QRSqlEngineException);
        // The flag need not be looked at on each row. The bound lets the read run on for about
        // 1,100 rows after row 2000 but not to the end at row 4999.
        EXPECT_GT(3100, m_rows->m_position) << "the read stopped soon after the cancel";
        hashed->Close();
    }

    class ETExecutorContextForAggregates : public DSIExtExecutorContext
    {
    public:
        // Wraps the raw pointer in a SharedPtr, so the context must come from new and the caller
        // must not delete it.
        explicit ETExecutorContextForAggregates(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    class AggregateMaterializerTest : public ::testing::Test
    {
    protected:
        /// GROUP BY column 0 of a three-column BIGINT table (rows r * 10 + c)
        /// with in_extraGroups more copies of that grouping expression, and
        /// the aggregate list key, COUNT(*), then in_counts COUNT(column 1).
        AutoPtr<AEAggregate> Aggregate(quarn_int64 in_rows, quarn_uint32 in_extraGroups, quarn_uint32 in_counts,
                                       bool in_grouped = true)
        {
            SharedPtr<QuarnRelationalTest::FakeTable> table(new QuarnRelationalTest::FakeTable(3, in_rows));
            // Makes a second owner out of the raw pointer, which relies on the reference count
            // being kept in the object itself. The table then stays alive after the local pointer
            // is gone.
            AutoPtr<AETable> source(new AETable(SharedPtr<DSIExtResultSet>(table.Get())));
            // Taken before source is moved into the aggregate. The columns below refer to the
            // table through it, and the aggregate that owns them owns the table too.
            AETable* named = source.Get();
            AutoPtr<AEValueList> grouping;
            AutoPtr<AEValueList> aggregates(new AEValueList());
            // Without grouping the pointer stays empty, which is different from passing a list
            // without entries.
            if (in_grouped)
            {
                grouping.Reset(new AEValueList());
                // Runs up to and including in_extraGroups, so 0 still gives one key. Each copy
                // goes into both lists, which makes the number of output columns in_extraGroups +
                // 1 keys, one COUNT(*) and in_counts COUNTs.
                for (quarn_uint32 i = 0; i <= in_extraGroups; ++i)
                {
                    grouping->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 0, m_scope)));
                    aggregates->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 0, m_scope)));
                }
            }
            aggregates->AddNode(SharedPtr<AEValueExpr>(new AECountStarAggrFunction()));
            for (quarn_uint32 i = 0; i < in_counts; ++i)
            {
                aggregates->AddNode(SharedPtr<AEValueExpr>(new AEAggrFunction(
                    QR_FUNCT_COUNT, QR_SQ_ALL, SharedPtr<AEValueExpr>(new AEColumn(named, 1, m_scope)), nullptr)));
            }
            return AutoPtr<AEAggregate>(new AEAggregate(std::move(source), std::move(grouping),
                                                        AEGroupingMap(), std::move(aggregates), m_scope.Get()));
        }

        /// The given columns of every row, as BIGINT, row after row, from
        /// Open to Close.
        static std::vector<quarn_int64> Columns(ETRelationalExpr& in_node, std::vector<quarn_uint16> in_columns)
        {
            in_node.Open(ETRelationalExpr::Context());
            std::vector<quarn_int64> values = Rest(in_node, std::move(in_columns));
            in_node.Close();
            return values;
        }

        /// The given columns of the rows the open node has left.
        static std::vector<quarn_int64> Rest(ETRelationalExpr& in_node, std::vector<quarn_uint16> in_columns)
        {
            std::vector<quarn_int64> values;
            AutoPtr<SqlTypeMetadata> type(QuarnRelationalTest::TypeFactoryGuard::NewType(SQL_BIGINT));
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            while (in_node.Move(next))
            {
                for (quarn_uint16 column : in_columns)
                {
                    ETDataRequest request(type.Get(), false);
                    in_node.RetrieveData(column, request);
                    // Read without a NULL check, so these helpers suit columns that cannot be
                    // NULL, such as the keys and counts used here.
                    values.push_back(*static_cast<const quarn_int64*>(request.GetSqlData()->GetBuffer()));
                }
            }
            return values;
        }

        QuarnRelationalTest::TypeFactoryGuard m_factory;
        // Members are built in the order they are declared and each one here needs the one before
        // it: the executor takes over the context, and the materializer keeps to the executor.
        // Changing the order would pass on a member that is not yet set up.
        QuarnAETreeTest::FakeContext* m_context = new QuarnAETreeTest::FakeContext();
        ETExecutorContextForAggregates m_executor{m_context};
        ETQuarnMaterializer m_materializer{&m_executor};
        SharedPtr<AEQueryScope> m_scope{new AEQueryScope()};
    };

    TEST_F(AggregateMaterializerTest, IntegerKeysGroupByHashingAndAnUngroupedCountCountsAllRows)
    {
        // The table holds the keys 0, 10 and 20, one row each, so every group has a count of 1.
        AutoPtr<AEAggregate> grouped = Aggregate(3, 0, 1);
        AutoPtr<ETRelationalExpr> hashed = m_materializer.MaterializeAggregate(grouped.Get(), nullptr);
        EXPECT_EQ(ET_NT_HASH_AGGREGATION, hashed->GetNodeType());
        // The materializer also records the new node in the algebra node it came from. The
        // pointers are compared as void because their static types may differ.
        EXPECT_EQ(static_cast<void*>(hashed.Get()), grouped->GetMaterializedRelationalExpr());
        // Key, COUNT(*) and COUNT(column 1) of each group.
        EXPECT_EQ((std::vector<quarn_int64>{0, 1, 1, 10, 1, 1, 20, 1, 1}), Columns(*hashed, {0, 1, 2}));

        AutoPtr<AEAggregate> ungrouped = Aggregate(3, 0, 1, false);
        AutoPtr<ETRelationalExpr> plain = m_materializer.MaterializeAggregate(ungrouped.Get(), nullptr);
        EXPECT_EQ(ET_NT_AGGREGATION, plain->GetNodeType());
        // One row for the whole table: COUNT(*) and COUNT(column 1) both see the three rows.
        EXPECT_EQ((std::vector<quarn_int64>{3, 3}), Columns(*plain, {0, 1}));

        AutoPtr<AEAggregate> empty = Aggregate(0, 0, 1, false);
        AutoPtr<ETRelationalExpr> none = m_materializer.MaterializeAggregate(empty.Get(), nullptr);
        EXPECT_EQ((std::vector<quarn_int64>{0, 0}), Columns(*none, {0, 1})) << "COUNT over no rows is one row of 0";
    }

    TEST_F(AggregateMaterializerTest, GroupingAndProjectionListsPastTheColumnRangeAreAnSqlError)
    {
        // Takes the aggregate by value, so it is freed when the call ends, and returns the error's
        // message key, or "none" if materializing succeeds.
        auto keyOf = [&](AutoPtr<AEAggregate> in_node) {
            try
            {
                m_materializer.MaterializeAggregate(in_node.Get(), nullptr);
            }
            catch (const QRSqlEngineException& e)
            {
                return e.GetLocalizableDiagnostic().GetMessageKey();
            }
            return quarn_wstring(u"none");
        };
        // 65,535 grouping expressions; one key, COUNT(*) and 65,533 COUNTs,
        // ungrouped and grouped.
        EXPECT_EQ(u"MaxColumnsInAggregationExceeded", keyOf(Aggregate(1, QR_MAX_COLUMN_NUMBER, 0)));
        // 1 key, 1 COUNT(*) and 65,533 COUNTs are 65,535 columns, one over the limit of 65,534.
        // The ungrouped case that follows reaches the same number without a key, with one more
        // COUNT.
        EXPECT_EQ(u"MaxColumnsInAggregationExceeded", keyOf(Aggregate(1, 0, QR_MAX_COLUMN_NUMBER - 1)));
        EXPECT_EQ(u"MaxColumnsInAggregationExceeded", keyOf(Aggregate(1, 0, QR_MAX_COLUMN_NUMBER, false)));
        // One column fewer fits.
        AutoPtr<AEAggregate> fits = Aggregate(1, 0, QR_MAX_COLUMN_NUMBER - 2);
        // 1 + 1 + 65,532 is 65,534, exactly the limit. The aggregate has a name here so that it
        // outlives the node made from it.
        EXPECT_EQ(ET_NT_HASH_AGGREGATION, m_materializer.MaterializeAggregate(fits.Get(), nullptr)->GetNodeType());
    }

    /// Three BIGINT columns: column 0 is 1 on even rows and 0 on odd ones,
    /// column 1 is 5 on rows below 4 and 6 past them, column 2 is r * 10 + 2.
    class AlternatingTable : public QuarnRelationalTest::FakeTable
    {
    public:
        explicit AlternatingTable(quarn_int64 in_rows) : FakeTable(3, in_rows) {}

        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override
        {
            // The base class fills the cell first, so the buffer is set up and holds r * 10 + c.
            // Columns 0 and 1 are then overwritten in place, and column 2 keeps the base value.
            FakeTable::RetrieveData(in_column, io_data, in_offset, in_maxSize);
            quarn_int64& value = *static_cast<quarn_int64*>(io_data->GetBuffer());
            if (0 == in_column)
            {
                // The keys alternate from row to row, so the rows of a group never lie next to
                // each other and the operator cannot take the table's order for grouped input.
                value = (0 == m_row % 2) ? 1 : 0;
            }
            else if (1 == in_column)
            {
                value = (m_row < 4) ? 5 : 6;
            }
            return false;
        }
    };

    TEST_F(AggregateMaterializerTest, ADistinctAggregateGroupsBySortingAndEachGroupStartsAfresh)
    {
        // GROUP BY column 0 with COUNT(*), COUNT(DISTINCT column 1) and
        // MAX(column 2) over rows 0 to 6: keys 1,0,1,0,1,0,1.
        SharedPtr<QuarnRelationalTest::FakeTable> table(new AlternatingTable(7));
        AutoPtr<AETable> source(new AETable(SharedPtr<DSIExtResultSet>(table.Get())));
        AETable* named = source.Get();
        AutoPtr<AEValueList> grouping(new AEValueList());
        grouping->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 0, m_scope)));
        AutoPtr<AEValueList> aggregates(new AEValueList());
        aggregates->AddNode(SharedPtr<AEValueExpr>(new AEColumn(named, 0, m_scope)));
        aggregates->AddNode(SharedPtr<AEValueExpr>(new AECountStarAggrFunction()));
        aggregates->AddNode(SharedPtr<AEValueExpr>(new AEAggrFunction(
            QR_FUNCT_COUNT, QR_SQ_DISTINCT, SharedPtr<AEValueExpr>(new AEColumn(named, 1, m_scope)), nullptr)));
        aggregates->AddNode(SharedPtr<AEValueExpr>(new AEAggrFunction(
            QR_FUNCT_MAX, QR_SQ_ALL, SharedPtr<AEValueExpr>(new AEColumn(named, 2, m_scope)), nullptr)));
        AutoPtr<AEAggregate> node(new AEAggregate(std::move(source), std::move(grouping),
                                                  AEGroupingMap(), std::move(aggregates), m_scope.Get()));
        AutoPtr<ETRelationalExpr> sorted = m_materializer.MaterializeAggregate(node.Get(), nullptr);
        // Must hold before the cast in the next statement, which would be wrong for a hash
        // aggregation node.
        ASSERT_EQ(ET_NT_AGGREGATION, sorted->GetNodeType());
        // The operand beneath the aggregation is a distinct-move node, which shows that the
        // materializer put another node between the table and the aggregation.
        EXPECT_EQ(ET_NT_DISTINCT_MOVE, static_cast<ETAggregation*>(sorted.Get())->GetLeftOperand()->GetNodeType());
        // Key 0: rows 1, 3, 5 (values 5, 5, 6); key 1: rows 0, 2, 4, 6
        // (values 5, 5, 6, 6).
        const std::vector<quarn_int64> expected = {0, 3, 2, 52, 1, 4, 2, 62};
        sorted->Open(ETRelationalExpr::Context());
        // Four numbers per group: key, COUNT(*), the distinct count and the maximum. Both groups
        // hold the values 5 and 6, so if the distinct values of key 0 were carried over, key 1
        // would count 0 instead of 2. Rest is used because Columns would close the node before the
        // Reset below.
        EXPECT_EQ(expected, Rest(*sorted, {0, 1, 2, 3}));
        sorted->Reset();
        EXPECT_EQ(expected, Rest(*sorted, {0, 1, 2, 3})) << "after Reset the groups come again";
        sorted->Close();
    }

    // MIN and MAX order floating-point values as a sort does, NaN after
    // every other value, wherever in the group the NaN comes.
    TEST_F(AggregateFunctionTest, NanIsTheLargestFloatingPointValueForMinAndMax)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        // The NaN comes first, last, and in the middle with a NULL. A plain < or > is false
        // whenever a NaN takes part, so without special handling the result would depend on which
        // value came first.
        const std::vector<std::vector<Cell>> orders = {
            {Bytes(nan), Bytes(infinity), Bytes(-infinity), Bytes(0.5)},
            {Bytes(infinity), Bytes(-infinity), Bytes(0.5), Bytes(nan)},
            {Bytes(0.5), Bytes(nan), Cell(), Bytes(-infinity), Bytes(infinity)},
        };
        for (const std::vector<Cell>& values : orders)
        {
            // Compared by bytes, as a NaN is not equal to itself under ==. The same bit pattern
            // that went in has to come out.
            EXPECT_EQ(Bytes(nan), OverGroup(New<ETMaxHashAggrFn, double>(SQL_DOUBLE, 3), values, SQL_DOUBLE));
            EXPECT_EQ(Bytes(-infinity), OverGroup(New<ETMinHashAggrFn, double>(SQL_DOUBLE, 4), values, SQL_DOUBLE));
        }
        const float nanFloat = std::numeric_limits<float>::quiet_NaN();
        // The float forms follow the same rule: NaN wins MAX from the middle of the group, and
        // loses MIN although it comes first.
        EXPECT_EQ(Bytes(nanFloat), OverGroup(New<ETMaxHashAggrFn, float>(SQL_REAL, 3), {Bytes(2.5f), Bytes(nanFloat), Bytes(1.5f)},
                                             SQL_REAL));
        EXPECT_EQ(Bytes(1.5f), OverGroup(New<ETMinHashAggrFn, float>(SQL_REAL, 4), {Bytes(nanFloat), Bytes(2.5f), Bytes(1.5f)},
                                         SQL_REAL));
        // NaN is a value and not a NULL: when nothing else is in the group, MIN returns it.
        EXPECT_EQ(Bytes(nan), OverGroup(New<ETMinHashAggrFn, double>(SQL_DOUBLE, 4), {Bytes(nan), Cell()}, SQL_DOUBLE));
    }

    // The factory's MIN and MAX take GUID arguments (uuid and timeuuid
    // columns) and order them as their text, as a sort does.
    TEST_F(AggregateFunctionTest, TheFactoryTakesGuidsForMinAndMax)
    {
        // Owned by the executor from the next statement on, so it is not deleted here.
        QuarnAETreeTest::FakeContext* context = new QuarnAETreeTest::FakeContext();
        ETExecutorContextForAggregates executor(context);
        // The three differ in their first digit already, 0, 1 and f, so their order as text can be
        // seen at a glance.
        const Support::TDWGuid low(u"00000000-0000-1000-8000-000000000000", true);
        const Support::TDWGuid middle(u"123e4567-e89b-12d3-a456-426614174000", true);
        const Support::TDWGuid high(u"ffffffff-ffff-1fff-bfff-ffffffffffff", true);
        // the functions read the argument type of their node, which lives on
        std::vector<AutoPtr<AEAggrFunction>> nodes;
        // The literal supplies the argument type from which the factory picks a function. The
        // values compared come from the feed in OverGroup. The node is stored in nodes before its
        // function is made, so it outlives the function.
        auto make = [&](QRAggrFnId in_id) {
            nodes.push_back(MakeAutoPtr<AEAggrFunction>(
                in_id, QR_SQ_ALL,
                SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_GUID, u"00000000-0000-0000-0000-000000000000", false, false)),
                nullptr));
            return ETHashAggrFnFactory::MakeNewHashAggrFn(nodes.back().Get(), nullptr, &executor);
        };
        // the sixteen bytes of the GUID, without its valid flag and padding
        auto guid = [](const Cell& in_cell) { return in_cell ? Cell(in_cell->substr(0, 16)) : in_cell; };
        // Neither the smallest nor the largest GUID comes first, so both MIN and MAX have to
        // replace the value they start with.
        const std::vector<Cell> values = {Bytes(middle), Cell(), Bytes(high), Bytes(low)};
        EXPECT_EQ(guid(Bytes(low)), guid(OverGroup(make(QR_FUNCT_MIN), values, SQL_GUID)));
        EXPECT_EQ(guid(Bytes(high)), guid(OverGroup(make(QR_FUNCT_MAX), values, SQL_GUID)));
        // A group holding just a NULL gives NULL for GUIDs as it does for the other types.
        EXPECT_EQ(Cell(), OverGroup(make(QR_FUNCT_MAX), {Cell()}, SQL_GUID));
    }
}
}
