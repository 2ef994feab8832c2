// HybridHashJoinAlgorithm: the join algorithm of an equality join. Both
// inputs start as one partition each; a pair of partitions is joined by
// loading one side (the slave) into memory blocks as a hash table and
// streaming the other (the master) past it. A pair that does not fit is split
// by further hash bits: buckets the slave can hold stay in memory, the others
// spill to the join's partition file together with the master rows of the
// same buckets and are joined later. A pair too skewed to split is joined by
// the nested-block fallback with the key equalities as filters.
//
// The join is a memory consumer of the tree's memory manager: it takes what
// it is offered, cuts it into blocks of the partition file's payload size and
// gives it back on Close. After the first Reset the partitions are kept, and
// later passes replay them from the file without reading the inputs.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
    class DSIResultSetColumns;
}
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class DSIExtCustomObjectFactory;
    class DSIExtExecutorContext;
    class ETAddColRelation;
    class ETKeySet;
    class ETRowComparator;
    class ETValueList;
    class JoinLongDataCache;
    class NBFallBackJoinAlgorithm;
    class NullMemoryAgent;
    class PartitionFile;

    /// The layout and sizes of the rows the join stores.
    struct HHJoinProperty
    {
        quarn_uint32 joinKind = 0;
        quarn_uint64 leftRowSize = 0;
        quarn_uint64 rightRowSize = 0;
        quarn_uint32 memoryBlockSize = 0;
        std::vector<quarn_uint16> leftKeyColumns;
        std::vector<quarn_uint16> rightKeyColumns;
        quarn_uint16 leftStoredColumnCount = 0;
        quarn_uint16 rightStoredColumnCount = 0;
        HHDataSource::DataNeededMap leftColumnMap;
        HHDataSource::DataNeededMap rightColumnMap;
        HHDataSource::InlineLimits leftInlineLimits;
        HHDataSource::InlineLimits rightInlineLimits;
        Support::AutoPtr<JoinLongDataCache> leftLongDataCache;
        Support::AutoPtr<JoinLongDataCache> rightLongDataCache;
    };

    /// The slave unit of a one-sided pair: it has no rows.
    class DummySlaveUnit : public SlaveUnit
    {
    public:
        /// Never asked: a one-sided pair has no matched rows.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }
        void Clear() override {}
        bool MoveToNextRow() override { return false; }
        void Match() override {}
        void StartMatch(quarn_uint32) override {}
        bool MoveToNextUnmatchedRow() override { return false; }
        void StartUnmatched() override {}
        bool HasUnmatchedRows() override { return false; }
    };

    class HybridHashJoinAlgorithm : public ETJoinAlgorithm
    {
    public:
        /// The fewest blocks the join works with.
        static constexpr quarn_uint64 MIN_TOTAL_BLOCKS = 12;

        /// The bytes of a variable-length value that is not a key kept in a
        /// stored row: its declared width within these bounds (a declared
        /// size is no bound on the values); a longer value goes through the
        /// long-data cache.
        static constexpr quarn_uint32 MIN_INLINE_VALUE_BYTES = 128;
        static constexpr quarn_uint32 MAX_INLINE_VALUE_BYTES = 1024;

        /// Two partitions of one pair; either may be null (a one-sided pair), never both.
        struct PartitionPair
        {
            Support::AutoPtr<Partition> left;
            Support::AutoPtr<Partition> right;
        };

        /// The inputs are borrowed (the join node owns them); the key lists
        /// (one key per pair, converted to the pair's comparison type) are
        /// taken over. in_compSqlTypeMeta and in_compColMeta give each key
        /// pair's comparison type and column metadata (its collation). A key
        /// of long data throws the invalid-operation error. in_context is
        /// required; in_contextHandle (may be null) gives the fallback its
        /// data-engine context; in_comparisonContext goes to the comparison
        /// factory with the fallback's key filters; the cancel flag is
        /// borrowed and may be null.
        HybridHashJoinAlgorithm(DSIExtExecutorContext* in_contextHandle,
                                ETRelationalExpr* in_left,
                                ETRelationalExpr* in_right,
                                Support::AutoPtr<ETValueList> in_leftExprs,
                                Support::AutoPtr<ETValueList> in_rightExprs,
                                quarn_uint32 in_joinKind,
                                std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> in_compSqlTypeMeta,
                                std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>> in_compColMeta,
                                void* in_columnTag,
                                DSIExtDataEngineContext* in_context,
                                DSIExtCustomObjectFactory* in_comparisonContext,
                                const std::atomic<bool>* in_cancelFlag);
        ~HybridHashJoinAlgorithm() override;

        void SetMemManagerAgent(MemManagerAgent* in_agent) override { m_memoryAgent = in_agent; }

        /// The long-data reservation first, then (while memory is accepted)
        /// every byte offered. The bytes taken.
        quarn_uint64 AssignMemory(quarn_uint64 in_offered) override;

        /// The long-data reservation and MIN_TOTAL_BLOCKS blocks.
        quarn_uint64 GetMinimumMemory() override;

        bool LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit) override;
        bool IsSwapped() override;
        void MatchCurrentRows() override;
        bool IsOuterRow() override;
        bool MoveToNextMasterRow() override;
        bool MoveToNextSlaveRow() override;
        void RewindSlave() override;
        void Open(quarn_int32 in_cursorType) override;
        void Close() override;
        void Reset() override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"HybridHashJoinAlgorithm"); }

        /// The number of hash buckets a repartition of that many blocks uses.
        static quarn_uint32 CalculateNumHashBuckets(quarn_uint64 in_numAvailableBlocks);

        // What the join holds and has done, for the log and for tests.
        const HHJoinProperty& GetProperty() const { return m_property; }
        quarn_uint64 GetAvailableBlocks() const { return m_availableBlocks; }
        quarn_uint64 GetHeldMemory() const { return m_heldMemory; }
        bool IsKeepingPartitions() const { return m_keepPartitions; }
        PartitionFile* GetPartitionFile() const { return m_partitionFile.Get(); }
        ETAddColRelation* GetLeftInput() const { return m_leftInput.Get(); }
        ETAddColRelation* GetRightInput() const { return m_rightInput.Get(); }

        /// Counts since construction: pairs joined in memory, pairs split,
        /// one-sided pairs, pairs given to the fallback, and the deepest
        /// split (1 for a split of the whole inputs).
        struct Statistics
        {
            quarn_uint64 plainPairs = 0;
            quarn_uint64 repartitionedPairs = 0;
            quarn_uint64 oneSidedPairs = 0;
            quarn_uint64 fallBackPairs = 0;
            quarn_uint32 maxRepartitionLevel = 0;
        };
        const Statistics& GetStatistics() const { return m_statistics; }

    protected:
        bool LoadMasterSlave(SlaveUnit*& out_slave, MasterUnit*& out_master) override;

    private:
        Support::AutoPtr<ETAddColRelation> CreateKeyColumnRelation(ETRelationalExpr* in_relation, ETValueList* in_exprs,
                                                                  void* in_columnTag);
        void CheckJoinOnLongData();
        void InitializeRowLayout();
        void InitializeSideLayout(ETAddColRelation& in_input, const std::vector<quarn_uint16>& in_keyColumns,
                                  HHDataSource::DataNeededMap& out_map, HHDataSource::InlineLimits& out_inlineLimits,
                                  quarn_uint16& out_storedColumnCount, quarn_uint64& out_rowSize,
                                  Support::AutoPtr<JoinLongDataCache>& io_longDataCache);
        void EnsureEnoughSpaceReserved();
        void CreateHashColComparator();
        void CreateInitialPartitions();
        void CollectPartitions();
        void PairPartitions(PartitionMap& io_first, PartitionMap& io_second, std::deque<PartitionPair>& io_target);
        static quarn_uint64 GetRequiredBlocks(const Partition* in_partition);
        quarn_uint64 GetMaxRequiredBlocks() const;
        void AssignBlocks(quarn_uint64 in_blockForMaster, bool in_giveRestToSlave);
        void RecycleBlocks(quarn_uint64 in_blocksToRecycle, bool in_fromSlave);
        void RecycleMemory(quarn_uint64 in_newRequired);
        void DestroyBlocks();
        Support::AutoPtr<NBFallBackJoinAlgorithm> CreateFallBack(Partition& in_left, Partition& in_right);
        void ReleaseStatePair(Support::AutoPtr<Partition>& io_left, Support::AutoPtr<Partition>& io_right);
        void ReleaseStates();
        static void ClearPartitionPairs(std::deque<PartitionPair>& io_pairs);
        void CloseInputs();
        quarn_uint32 GetLevel(const Partition& in_partition) const;

        /// Which input the first pass builds, both sizes being unknown.
        bool ChooseInitialSlaveIsLeft();

        DSIExtExecutorContext* m_contextHandle;
        std::mt19937 m_randomEngine;
        Support::AutoPtr<ETValueList> m_leftExprs;
        Support::AutoPtr<ETValueList> m_rightExprs;
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_compSqlTypeMeta;
        std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>> m_compColMeta;
        Support::AutoPtr<ETAddColRelation> m_leftInput;
        Support::AutoPtr<ETAddColRelation> m_rightInput;
        Support::AutoPtr<ETKeySet> m_keySet;
        Support::AutoPtr<ETRowComparator> m_hashColComparator;
        bool m_pairLoaded;
        bool m_leftIsMaster;
        HHJoinProperty m_property;
        Support::AutoPtr<NBFallBackJoinAlgorithm> m_fallBack;
        bool m_keepPartitions;
        DSIExtDataEngineContext* m_context;
        DSIExtCustomObjectFactory* m_comparisonContext;
        std::deque<PartitionPair> m_finishedPairs;
        std::deque<PartitionPair> m_pendingPairs;
        PartitionPair m_currentPair;
        Support::AutoPtr<Partition> m_leftState;
        Support::AutoPtr<Partition> m_rightState;
        Support::AutoPtr<DummySlaveUnit> m_dummySlave;
        Support::SharedPtr<PartitionFile> m_partitionFile;
        quarn_uint64 m_availableBlocks;
        quarn_uint64 m_blocksForSlave;
        quarn_uint64 m_blocksForMaster;
        bool m_acceptMemory;
        MemManagerAgent* m_memoryAgent;
        Support::AutoPtr<NullMemoryAgent> m_fallBackAgent;
        quarn_uint64 m_heldMemory;
        /// The long-data caches' memory: negative while not wholly taken.
        quarn_int64 m_longDataReservation;
        /// What is taken of it so far, given back on Close.
        quarn_uint64 m_longDataReservationHeld;
        const std::atomic<bool>* m_cancelFlag;
        Statistics m_statistics;
        /// The split depth of the partitions made by splits, by partition number.
        std::map<quarn_uint64, quarn_uint32> m_levels;
        quarn_uint32 m_currentLevel;
    };
}
}
