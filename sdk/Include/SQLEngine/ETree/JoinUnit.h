// Join units: one side of a pair that a join algorithm hands to
// ETConditionedJoin, a cursor over some rows of one join input from which the
// node reads values and on which the algorithm records matches. Master units
// drive the outer loop of a pair; slave units are scanned once per master row
// and can list their rows that never matched.
//
// InMemJoinUnit buffers a block of its input's rows in a MemBlock (the needed
// columns only; a long value goes to the unit's long-data cache and the block
// keeps its 8-byte locator), within the memory the tree's memory manager gave
// it. RelationWrapperJoinUnit streams its input; for a full outer join it
// copies the input once into an executor temporary table, which swaps its
// blocks out when the memory budget refuses more, and remembers in a paged
// RowTracker which of its rows ever matched.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
    class IMemoryContext;
    class MemoryManager;
}
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETStandaloneMemoryContext;
    class ETRelationalExpr;
    class ETTemporaryTable;
    class JoinLongDataCache;
    class RowTracker;

    class JoinUnit
    {
    public:
        virtual ~JoinUnit() = default;

        /// A column of the current row, numbered within the unit's input.
        virtual bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) = 0;
        virtual bool MarkCell(quarn_uint16) { return false; }

        /// The pair is finished: the current rows are forgotten.
        virtual void Clear() = 0;
        virtual bool MoveToNextRow() = 0;

        /// The current row matched.
        virtual void Match() = 0;
    };

    class MasterUnit : public JoinUnit
    {
    public:
        /// The key that positions the slave scan.
        virtual quarn_uint32 GetMatchKey() = 0;
    };

    class SlaveUnit : public JoinUnit
    {
    public:
        virtual void StartMatch(quarn_uint32 in_key) = 0;
        virtual bool MoveToNextUnmatchedRow() = 0;
        virtual void StartUnmatched() = 0;
        virtual bool HasUnmatchedRows() = 0;
    };

    /// The estimated bytes a value of the type takes in a join's memory
    /// block: long data counts as at most in_longDataCap bytes.
    quarn_uint64 EstimateJoinCellWidth(Support::SqlTypeMetadata* in_metadata, quarn_uint64 in_longDataCap);

    class InMemJoinUnit : public SlaveUnit
    {
    public:
        /// Stores the columns of the input that are needed, densely numbered.
        explicit InMemJoinUnit(ETRelationalExpr* in_input);
        ~InMemJoinUnit() override;

        /// Room for one more row in the memory the block was given.
        bool HasRoom() const;

        /// Copies the input's current row; without room throws "AppendRow".
        void AppendRow(ETRelationalExpr* in_input);

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        void Clear() override;
        bool MoveToNextRow() override;
        void Match() override;

        void StartMatch(quarn_uint32) override { m_currentRow = -1; }
        bool MoveToNextUnmatchedRow() override;
        void StartUnmatched() override { m_currentRow = -1; }
        bool HasUnmatchedRows() override;

        /// Forgets the rows and the match flags; the block keeps its allowance
        /// and the long values go with a new long-data cache.
        void Reset();

        void GiveMemory(quarn_uint64 in_bytes);
        quarn_uint64 GetMinimumMemory() const;
        void ReleaseBlockMemory();

        /// Cuts the block's allowance to what it uses; the bytes freed.
        quarn_uint64 TrimMemory();

        quarn_uint64 GetRowCount() const { return m_numOfRows; }
        quarn_uint64 GetAllowance() const { return m_block->GetAllocatedMemory(); }

        /// The cache of the long values (null without a long-data column).
        JoinLongDataCache* GetLongDataCache() const { return m_longDataCache.Get(); }

        /// The bytes still owed for the long-data cache (negative), else 0.
        quarn_int64 GetMemoryBalance() const { return m_memoryBalance; }

    private:
        quarn_int64 NextUnmatchedRow(quarn_int64 in_from) const;

        quarn_int32 m_currentRow;
        std::vector<bool> m_matchFlags;
        quarn_int64 m_memoryBalance;
        Support::AutoPtr<MemBlock> m_block;
        std::map<quarn_uint16, quarn_uint16> m_columnIndexMap;
        std::vector<ETDataRequest> m_columnBuffers;
        std::vector<bool> m_longDataFlags;
        Support::AutoPtr<JoinLongDataCache> m_longDataCache;
        Support::AutoPtr<Support::SqlTypeMetadata> m_referenceType;
        Support::AutoPtr<ETDataRequest> m_referenceValue;
        quarn_uint16 m_inputColumnCount;
        quarn_uint64 m_numOfRows;
    };

    class RelationWrapperJoinUnit : public MasterUnit
    {
    public:
        /// The contexts are not owned; with in_tracking the unit knows which
        /// of its rows never matched (full outer joins). The copy's blocks
        /// count against in_memoryManager (null: the process's) for
        /// in_memoryContext, else for the statement context's memory
        /// context, else for a requester of the unit's own.
        RelationWrapperJoinUnit(DSIExtDataEngineContext* in_dataEngineContext,
                                DSIExtDataEngineContext* in_statementContext,
                                ETRelationalExpr* in_input,
                                bool in_tracking,
                                const std::atomic<bool>* in_cancelFlag,
                                DSI::IMemoryContext* in_memoryContext = nullptr,
                                DSI::MemoryManager* in_memoryManager = nullptr);
        ~RelationWrapperJoinUnit() override;

        /// Opens the input; when tracking, copies its needed columns once.
        void Open();
        void Close();

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        void Clear() override {}
        bool MoveToNextRow() override;
        void Match() override;
        quarn_uint32 GetMatchKey() override { return 0; }

        /// Whether the current row never matched; throws the invalid-argument
        /// error without tracking.
        bool IsCurRowUnmatched() const;

        /// Rewinds for another pass.
        void ResetRelation();

        /// Rewinds and forgets every match.
        void Reset();

        quarn_uint64 AssignMemory(quarn_uint64 in_bytes);
        quarn_uint64 GetMinimumMemory() const { return m_memoryRequired; }

        /// The match bits (null unless open and tracking).
        RowTracker* GetTracker() const { return m_tracker.Get(); }

        /// The rows copied.
        quarn_uint64 GetCopiedRowCount() const;

        /// The copy (null unless open and tracking with a needed column).
        ETTemporaryTable* GetCopiedRows() const { return m_copiedRows.Get(); }

    private:
        void CopyInput();

        DSIExtDataEngineContext* m_dataEngineContext;
        DSIExtDataEngineContext* m_statementContext;
        ETRelationalExpr* m_relation;
        quarn_int64 m_rowIndex;
        Support::AutoPtr<RowTracker> m_tracker;
        bool m_tracking;
        bool m_firstMove;
        quarn_uint64 m_memoryTaken;
        quarn_uint64 m_memoryRequired;
        std::vector<quarn_uint16> m_copiedColumns;
        const std::atomic<bool>* m_cancelFlag;
        std::map<quarn_uint16, quarn_uint16> m_columnIndexMap;
        DSI::MemoryManager* m_memoryManager;
        /// Set when neither a memory context nor a statement was given.
        Support::AutoPtr<ETStandaloneMemoryContext> m_ownContext;
        DSI::IMemoryContext* m_memoryContext;
        /// The needed columns of the input, the copy's columns.
        Support::AutoPtr<DSI::DSIResultSetColumns> m_copiedColumnList;
        Support::AutoPtr<ETTemporaryTable> m_copiedRows;
    };
}
}
