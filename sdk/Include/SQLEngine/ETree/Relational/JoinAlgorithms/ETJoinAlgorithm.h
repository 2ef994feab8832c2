// Join algorithms: what an ETConditionedJoin drives. An algorithm works on
// both join inputs (which the node owns), cuts them into pairs of join units,
// walks a pair's rows in a fixed nested order, records matches and announces
// the unmatched rows an outer join must produce; the node evaluates the rest
// of the join condition. ETJoinAlgorithm is the frame of the master/slave
// walk.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/JoinUnit.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETRelationalExpr;

    /// The join kinds of the join nodes and algorithms.
    enum ETJoinKind : quarn_uint32
    {
        ET_JOIN_INNER = 0,
        ET_JOIN_LEFT_OUTER = 1,
        ET_JOIN_RIGHT_OUTER = 2,
        ET_JOIN_FULL_OUTER = 3
    };

    /// The interface of every join algorithm; it is also a memory consumer
    /// of the tree's memory manager.
    class IJoinAlgorithm : public MemManagerConsumer
    {
    public:
        ~IJoinAlgorithm() override = default;

        /// The next pair as (unit of the left operand, unit of the right
        /// operand); false when there is none.
        virtual bool LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit) = 0;

        /// The slave unit belongs to the right operand.
        virtual bool IsSwapped() = 0;
        virtual void MatchCurrentRows() = 0;

        /// An unmatched row is current (a master row, or the slave unit's
        /// unmatched rows are being walked).
        virtual bool IsOuterRow() = 0;
        virtual bool MoveToNextMasterRow() = 0;
        virtual bool MoveToNextSlaveRow() = 0;
        virtual void RewindSlave() = 0;
        virtual void Close() = 0;
        virtual void Open(quarn_int32 in_cursorType) = 0;
        virtual void Reset() = 0;

        /// The algorithm's name in the join node's log line; empty for the
        /// block joins.
        virtual Support::quarn_wstring GetLogString() const { return Support::quarn_wstring(); }
    };

    class ETJoinAlgorithm : public IJoinAlgorithm
    {
    public:
        explicit ETJoinAlgorithm(quarn_uint32 in_joinKind);

        bool LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit) override;
        void MatchCurrentRows() override;
        bool IsOuterRow() override { return m_outerMasterRow || m_outerSlaveRows; }
        bool MoveToNextMasterRow() override;
        bool MoveToNextSlaveRow() override;
        void RewindSlave() override;

        quarn_uint32 GetJoinKind() const { return m_joinKind; }

    protected:
        /// Called instead of a plain master move when the master row before
        /// found no match on a preserved master side: the row stays current
        /// and is produced as unmatched.
        virtual bool MoveAfterUnmatchedMasterRow();

        /// The next pair as (slave unit, master unit).
        virtual bool LoadMasterSlave(SlaveUnit*& out_slave, MasterUnit*& out_master) = 0;

        bool IsMasterPreserved() const;
        bool IsSlavePreserved() const;

        quarn_uint32 m_joinKind;
        bool m_outerMasterRow;
        bool m_outerSlaveRows;
        bool m_masterRowMatched;
        MasterUnit* m_masterUnit;
        SlaveUnit* m_slaveUnit;
        bool m_slaveIsRight;
    };
}
}
