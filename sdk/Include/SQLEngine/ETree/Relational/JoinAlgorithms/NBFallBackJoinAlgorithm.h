// The fallback of the hash join for a partition pair too skewed to hash: a
// nested-block join over the two partitions' data sources whose candidate
// pairs must also pass the hash join's key equalities, one comparison per
// key pair. Two blocks of the memory it is given read the partitions; the
// rest goes to the nested-block join's slave blocks. It gets a
// NullMemoryAgent, so that it never asks the memory manager itself.
#pragma once

#include <atomic>
#include <vector>

#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtCustomObjectFactory;
    class ETBooleanExpr;
    class ETJoinedUnitWrapper;
    class HHDataSource;

    /// An agent that grants nothing and takes nothing back.
    class NullMemoryAgent : public MemManagerAgent
    {
    public:
        void RecycleMemory(quarn_uint64) override {}
        quarn_uint64 Require(quarn_uint64) override { return 0; }
    };

    class NBFallBackJoinAlgorithm : public IJoinAlgorithm
    {
    public:
        /// The data sources and contexts are borrowed; in_comparisonContext
        /// goes to the comparison factory with every key filter.
        NBFallBackJoinAlgorithm(DSIExtDataEngineContext* in_dataEngineContext, HHDataSource* in_leftSource,
                                HHDataSource* in_rightSource, quarn_uint32 in_joinKind, quarn_uint64 in_leftRowSize,
                                quarn_uint64 in_rightRowSize, quarn_uint32 in_blockSize,
                                DSIExtDataEngineContext* in_statementContext,
                                DSIExtCustomObjectFactory* in_comparisonContext,
                                const std::atomic<bool>* in_cancelFlag);
        ~NBFallBackJoinAlgorithm() override;

        /// The key of the left source's column must equal the right one's;
        /// any other operator throws the invalid-argument error.
        void AddFilter(quarn_uint16 in_leftColumn, quarn_uint16 in_rightColumn, QRComparisonType in_operator);

        void SetMemManagerAgent(MemManagerAgent* in_agent) override;

        /// The nested-block join's minimum and the two read blocks.
        quarn_uint64 GetMinimumMemory() override;

        /// The read blocks first, once an offer holds both; the rest to the
        /// nested-block join. The bytes taken.
        quarn_uint64 AssignMemory(quarn_uint64 in_offered) override;

        bool LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit) override;
        bool IsSwapped() override;
        void MatchCurrentRows() override;
        bool IsOuterRow() override;
        bool MoveToNextMasterRow() override;

        /// The next slave row that passes every key filter; the unmatched
        /// rows of an outer join pass unfiltered.
        bool MoveToNextSlaveRow() override;
        void RewindSlave() override;
        void Close() override;
        void Open(quarn_int32 in_cursorType) override;
        void Reset() override;

    private:
        Support::AutoPtr<ETJoinedUnitWrapper> m_leftWrapper;
        Support::AutoPtr<ETJoinedUnitWrapper> m_rightWrapper;
        HHDataSource* m_leftSource;
        HHDataSource* m_rightSource;
        std::vector<Support::AutoPtr<ETBooleanExpr>> m_filters;
        Support::AutoPtr<NBJoinAlgorithm> m_joiner;
        DSIExtDataEngineContext* m_statementContext;
        DSIExtCustomObjectFactory* m_comparisonContext;
        quarn_uint32 m_blockSize;
        std::vector<Support::AutoPtr<MemBlock>> m_blocks;
        quarn_uint64 m_leftRowSize;
        quarn_uint64 m_rightRowSize;
        quarn_uint16 m_numBlocksAvailable;
    };
}
}
