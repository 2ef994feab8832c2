// Query executors: the prepare-time columns, the walk over an executor's own
// results and over a list handed over, and parameter-set numbers seen
// through the walk, with a small executor over the ready-made results.
#include <gtest/gtest.h>

#include <vector>

#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IQueryExecutor.h"

namespace QuarnDsiQueryExecutorTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    class NoColumns : public IColumns
    {
    public:
        DSIColumn* GetColumn(quarn_uint16) override { return nullptr; }
        quarn_uint16 GetColumnCount() override { return 0; }
        void LogColumns(ILogger*) override {}
    };

    // A result set without rows that counts its own deletion.
    class EmptyResultSet : public DSISimpleResultSet
    {
    public:
        explicit EmptyResultSet(int* io_deleted = nullptr) : m_deleted(io_deleted) {}
        ~EmptyResultSet() override
        {
            if (m_deleted)
            {
                ++*m_deleted;
            }
        }
        bool HasRowCount() override { return false; }
        IColumns* GetSelectColumns() override { return &m_columns; }

        NoColumns m_columns;

    protected:
        void DoCloseCursor() override {}
        bool MoveToNextRow() override { return false; }

    private:
        int* m_deleted;
    };

    // Executes once per parameter set: a result set, then one row count per
    // set, numbered from 1. A new execution drops the old results.
    class TinyExecutor : public IQueryExecutor
    {
    public:
        void CancelExecute() override { m_cancelled = true; }
        void ClearCancel() override { m_cancelled = false; }
        void PopulateParameters(IParameterDescriptions*) override {}
        void PushParamData(quarn_uint16, const void*, quarn_unsigned_native) override {}
        void FinalizePushedParamData() override {}
        void Execute(IWarningListener*, IParameterSetIter*, IParameterSetIter*, IParameterSetStatusSet*) override
        {
            m_results.Reset(new DSIResults(1 + m_paramSets));
            m_results->AddResult(AutoPtr<IResult>(new EmptyResultSet(&m_deletedSets)));
            for (quarn_uint32 set = 1; set <= m_paramSets; ++set)
            {
                m_results->AddResult(AutoPtr<IResult>(new DSISimpleRowCountResult(10 * set)), set);
            }
        }
        using IQueryExecutor::GetResults;
        IResults* GetResults() override { return m_results.Get(); }
        quarn_uint16 GetNumParams() override { return 1; }
        DSIExecutionMode GetExecutionMode() override { return DSI_EXECUTION_CLASSIC; }
        bool GetNextPushedParamRequested(quarn_uint16&, quarn_unsigned_native&) override { return false; }

        AutoPtr<DSIResults> m_results;
        quarn_uint32 m_paramSets = 0;
        int m_deletedSets = 0;
        bool m_cancelled = false;
    };

    // A walk without a list that counts its own deletion.
    class CountedWalk : public IQueryExecutorResults
    {
    public:
        explicit CountedWalk(int* io_deleted) : IQueryExecutorResults(nullptr), m_deleted(io_deleted) {}
        ~CountedWalk() override { ++*m_deleted; }

    private:
        int* m_deleted;
    };

    quarn_uint64 RowCountOf(IResult* in_result)
    {
        quarn_uint64 count = 0;
        EXPECT_TRUE(in_result->TryGetRowCount(count));
        return count;
    }

    TEST(IQueryExecutorTest, PrepareMetadataIsTheCurrentResultSetsColumns)
    {
        TinyExecutor executor;
        EXPECT_EQ(nullptr, executor.GetPrepareMetadata()); // no list yet

        executor.m_results.Reset(new DSIResults());
        EXPECT_EQ(nullptr, executor.GetPrepareMetadata()); // no current result

        executor.m_paramSets = 1;
        executor.Execute(nullptr, nullptr, nullptr, nullptr);
        IResult* first = executor.GetResults()->GetCurrentResult();
        EXPECT_EQ(first->GetSelectColumns(), executor.GetPrepareMetadata());
        EXPECT_NE(nullptr, executor.GetPrepareMetadata());

        ASSERT_TRUE(executor.GetResults()->MoveToNextResult());
        EXPECT_EQ(nullptr, executor.GetPrepareMetadata()); // a row count has no columns
    }

    TEST(IQueryExecutorTest, WalkGivesEveryResultOnceThenNull)
    {
        TinyExecutor executor;
        executor.m_paramSets = 2;
        executor.Execute(nullptr, nullptr, nullptr, nullptr);

        // A walk already held is replaced, not kept beside the new one.
        int staleDeleted = 0;
        AutoPtr<IQueryExecutorResults> walk(new CountedWalk(&staleDeleted));
        executor.GetResults(walk);
        ASSERT_FALSE(walk.IsNull());
        EXPECT_EQ(1, staleDeleted);

        quarn_uint64 count = 0;
        EXPECT_TRUE(walk->GetResultCount(count));
        EXPECT_EQ(3u, count);

        IResults* list = executor.GetResults();
        std::vector<IResult*> expected;
        for (list->Reset(); nullptr != list->GetCurrentResult(); list->MoveToNextResult())
        {
            expected.push_back(list->GetCurrentResult());
        }
        list->Reset();

        quarn_uint32 paramSet = 99;
        IResult* result = walk->Next(nullptr, nullptr, nullptr);
        ASSERT_EQ(expected[0], result);
        EXPECT_EQ(RESULT_SET, result->GetResultType());
        EXPECT_FALSE(walk->GetCurrentResultParamSet(paramSet)); // the result set belongs to no one set
        EXPECT_EQ(0u, paramSet);

        for (quarn_uint32 set = 1; set <= 2; ++set)
        {
            result = walk->Next(nullptr, nullptr, nullptr);
            ASSERT_EQ(expected[set], result);
            EXPECT_EQ(10u * set, RowCountOf(result));
            EXPECT_TRUE(walk->GetCurrentResultParamSet(paramSet));
            EXPECT_EQ(set, paramSet);
        }

        EXPECT_EQ(nullptr, walk->Next(nullptr, nullptr, nullptr));
        EXPECT_EQ(nullptr, walk->Next(nullptr, nullptr, nullptr));
        paramSet = 99;
        EXPECT_FALSE(walk->GetCurrentResultParamSet(paramSet));
        EXPECT_EQ(99u, paramSet);

        // The executor's list outlives the walk over it.
        walk.Reset();
        EXPECT_EQ(0, executor.m_deletedSets);
        list->Reset();
        EXPECT_EQ(expected[0], list->GetCurrentResult());
    }

    TEST(IQueryExecutorTest, WalkWithoutListHasNothing)
    {
        TinyExecutor executor;
        AutoPtr<IQueryExecutorResults> walk;
        executor.GetResults(walk);
        ASSERT_FALSE(walk.IsNull());

        quarn_uint64 count = 7;
        quarn_uint32 paramSet = 7;
        EXPECT_FALSE(walk->GetResultCount(count));
        EXPECT_FALSE(walk->GetCurrentResultParamSet(paramSet));
        EXPECT_EQ(7u, count);
        EXPECT_EQ(7u, paramSet);
        EXPECT_EQ(nullptr, walk->Next(nullptr, nullptr, nullptr));

        AutoPtr<IQueryExecutorResults> empty = IQueryExecutorResults::TakeOver(AutoPtr<IResults>());
        EXPECT_FALSE(empty->GetResultCount(count));
        EXPECT_EQ(nullptr, empty->Next(nullptr, nullptr, nullptr));
    }

    TEST(IQueryExecutorTest, HandedOverListDiesWithItsWalk)
    {
        int deleted = 0;
        AutoPtr<DSIResults> list(new DSIResults());
        IResult* only = new EmptyResultSet(&deleted);
        list->AddResult(AutoPtr<IResult>(only), 4);

        AutoPtr<IQueryExecutorResults> walk = IQueryExecutorResults::TakeOver(std::move(list));
        quarn_uint64 count = 0;
        EXPECT_TRUE(walk->GetResultCount(count));
        EXPECT_EQ(1u, count);
        EXPECT_EQ(only, walk->Next(nullptr, nullptr, nullptr));
        quarn_uint32 paramSet = 0;
        EXPECT_TRUE(walk->GetCurrentResultParamSet(paramSet));
        EXPECT_EQ(4u, paramSet);
        EXPECT_EQ(nullptr, walk->Next(nullptr, nullptr, nullptr));

        EXPECT_EQ(0, deleted);
        walk.Reset();
        EXPECT_EQ(1, deleted);
    }

    TEST(IQueryExecutorTest, NewExecutionReplacesTheResults)
    {
        TinyExecutor executor;
        executor.m_paramSets = 3;
        executor.Execute(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(4, executor.GetResults()->GetCount());

        executor.m_paramSets = 0;
        executor.Execute(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(1, executor.m_deletedSets);

        AutoPtr<IQueryExecutorResults> walk;
        executor.GetResults(walk);
        IResult* result = walk->Next(nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(RESULT_SET, result->GetResultType());
        EXPECT_EQ(nullptr, walk->Next(nullptr, nullptr, nullptr));

        // The slots kept for the order do nothing and the cancel flag is the executor's.
        executor.UpdateParameters(nullptr);
        executor.ReservedWithoutArgument();
        executor.CancelExecute();
        EXPECT_TRUE(executor.m_cancelled);
        executor.ClearCancel();
        EXPECT_FALSE(executor.m_cancelled);
    }
}
