// CBJoinAlgorithm: the block-pair join of inner joins without equality keys.
// Both inputs are cached in row-list tables cut into blocks of a quarter of
// the processor's L2 cache, and every pair of (left block, right block) is
// handed to the conditioned join once, in the order of a two-dimensional
// compact Hilbert curve, so that consecutive pairs mostly share a block.
//
// The row counts of the inputs are not known in advance: the first block past
// the end of an input fixes the curve's limit in that dimension.  The caches
// manage their own memory, so the algorithm takes none from the tree's memory
// manager.  A reset walks the cached blocks again without reading the inputs.
#pragma once

#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
struct chilbert;

namespace DSI
{
    class DSIResultSetColumns;
    class IStatement;
}
namespace SQLEngine
{
    class ETTableInRowlist;
    class RowlistBlockIterator;

    class CBJoinAlgorithm : public IJoinAlgorithm
    {
    public:
        /// The block size hint: a quarter of the L2 cache size.
        static quarn_uint32 DefaultHintBlockSize();

        /// The operands are borrowed (the join node owns them); the statement
        /// and the context may be null.  in_hintBlockSize 0 takes the default.
        CBJoinAlgorithm(DSI::IStatement* in_statement,
                        DSIExtDataEngineContext* in_dataEngineContext,
                        ETRelationalExpr* in_left,
                        ETRelationalExpr* in_right,
                        quarn_uint32 in_hintBlockSize = 0);
        ~CBJoinAlgorithm() override;

        void SetMemManagerAgent(MemManagerAgent*) override {}
        quarn_uint64 AssignMemory(quarn_uint64) override { return 0; }
        quarn_uint64 GetMinimumMemory() override { return 0; }

        bool LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit) override;
        bool IsSwapped() override { return true; }
        void MatchCurrentRows() override {}
        bool IsOuterRow() override { return false; }
        bool MoveToNextMasterRow() override;
        bool MoveToNextSlaveRow() override;
        void RewindSlave() override;
        void Close() override;
        void Open(quarn_int32 in_cursorType) override;
        void Reset() override;

        quarn_uint32 GetHintBlockSize() const { return m_hintBlockSize; }

        /// The blocks each input was found to have; -1 while not known.
        quarn_int64 GetLeftBlockCount() const { return m_blockCounts[0]; }
        quarn_int64 GetRightBlockCount() const { return m_blockCounts[1]; }

    private:
        class Cursor;

        /// Loads block in_block of the dimension's input; false when the
        /// input has no such block, which then limits the curve.
        bool LoadBlock(quarn_uint32 in_dimension, quarn_uint32 in_block);

        quarn_uint32 m_hintBlockSize;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_leftColumns;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_rightColumns;
        Support::AutoPtr<ETTableInRowlist> m_leftTable;
        Support::AutoPtr<ETTableInRowlist> m_rightTable;
        Support::AutoPtr<Cursor> m_masterUnit;
        Support::AutoPtr<Cursor> m_slaveUnit;
        chilbert* m_curve;
        /// Per dimension (0 master, 1 slave), kept across a reset: the caches
        /// still hold the same blocks.
        quarn_int64 m_blockCounts[2];
    };
}
}
