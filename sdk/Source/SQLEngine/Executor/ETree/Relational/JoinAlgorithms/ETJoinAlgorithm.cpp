// ETJoinAlgorithm: the frame every join algorithm runs in: the master/slave
// walk with the outer-join bookkeeping.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/Core/QROperationCanceledException.h"

namespace Quarn
{
namespace SQLEngine
{
    // The units and the side of the slave are unknown until LoadNextJoinUnit has succeeded, so the
    // other methods must not be used before that.
    ETJoinAlgorithm::ETJoinAlgorithm(quarn_uint32 in_joinKind) :
        m_joinKind(in_joinKind),
        m_outerMasterRow(false),
        m_outerSlaveRows(false),
        m_masterRowMatched(false),
        m_masterUnit(nullptr),
        m_slaveUnit(nullptr),
        m_slaveIsRight(false)
    {
    }

    // A left outer join keeps the rows of the left side, which is the master's only when the slave
    // is on the right; a right outer join is the mirror case.
    bool ETJoinAlgorithm::IsMasterPreserved() const
    {
        return (ET_JOIN_FULL_OUTER == m_joinKind) || ((ET_JOIN_RIGHT_OUTER == m_joinKind) && !m_slaveIsRight) ||
               ((ET_JOIN_LEFT_OUTER == m_joinKind) && m_slaveIsRight);
    }

    bool ETJoinAlgorithm::IsSlavePreserved() const
    {
        return (ET_JOIN_FULL_OUTER == m_joinKind) || ((ET_JOIN_LEFT_OUTER == m_joinKind) && !m_slaveIsRight) ||
               ((ET_JOIN_RIGHT_OUTER == m_joinKind) && m_slaveIsRight);
    }

    bool ETJoinAlgorithm::LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit)
    {
        m_outerMasterRow = false;
        m_outerSlaveRows = false;
        // There is no previous master row yet; with false here the first MoveToNextMasterRow would
        // report one as unmatched.
        m_masterRowMatched = true;
        SlaveUnit* slave = nullptr;
        MasterUnit* master = nullptr;
        if (!LoadMasterSlave(slave, master))
        {
            return false;
        }
        m_slaveUnit = slave;
        m_masterUnit = master;
        m_slaveIsRight = IsSwapped();
        if (m_slaveIsRight)
        {
            out_leftUnit = m_masterUnit;
            out_rightUnit = m_slaveUnit;
        }
        else
        {
            out_leftUnit = m_slaveUnit;
            out_rightUnit = m_masterUnit;
        }
        return true;
    }

    void ETJoinAlgorithm::MatchCurrentRows()
    {
        m_masterRowMatched = true;
        m_slaveUnit->Match();
        m_masterUnit->Match();
    }

    // When the last master row found no match and must be kept, the same row is offered once more
    // as an outer row and the unit does not move. If row 5 had no match, this call returns row 5
    // as outer and the next one moves to row 6.
    bool ETJoinAlgorithm::MoveToNextMasterRow()
    {
        const bool matched = m_masterRowMatched;
        m_outerMasterRow = false;
        bool hasRow = false;
        if (!matched && IsMasterPreserved())
        {
            hasRow = MoveAfterUnmatchedMasterRow();
            // Marks the row as dealt with, so that it is not offered a third time.
            m_masterRowMatched = true;
        }
        else
        {
            hasRow = m_masterUnit->MoveToNextRow();
        }
        if (hasRow)
        {
            return true;
        }
        // Reached only when the master rows are used up, since until then a slave row could still
        // find a match.
        if (!IsSlavePreserved() || !m_slaveUnit->HasUnmatchedRows())
        {
            return false;
        }
        m_outerSlaveRows = true;
        m_slaveUnit->StartUnmatched();
        return false;
    }

    bool ETJoinAlgorithm::MoveToNextSlaveRow()
    {
        if (m_outerSlaveRows)
        {
            return m_slaveUnit->MoveToNextUnmatchedRow();
        }
        return m_slaveUnit->MoveToNextRow();
    }

    // Starts a new scan: the master row counts as unmatched until MatchCurrentRows says otherwise.
    void ETJoinAlgorithm::RewindSlave()
    {
        m_masterRowMatched = false;
        m_slaveUnit->StartMatch(m_masterUnit->GetMatchKey());
    }

    bool ETJoinAlgorithm::MoveAfterUnmatchedMasterRow()
    {
        m_outerMasterRow = true;
        return true;
    }
}
}
