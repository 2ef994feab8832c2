// NBJoinAlgorithm: the nested-block join, which reads the slave input once
// for each block of master rows.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Rows loaded into the slave unit between two looks at the cancel flag
    /// (which the query timeout raises too): a unit takes as many rows as its
    /// memory holds, hundreds of thousands of them read from the source.
    const quarn_uint32 SLAVE_LOAD_POLL_ROWS = 1024;
}

    // The slave side is gathered in memory one block at a time, and the master side is read from
    // its start for each block. The left input is the slave except in a right outer join, where
    // the sides swap. The preserved side of a one-sided outer join is thus always the slave.
    NBJoinAlgorithm::NBJoinAlgorithm(DSIExtDataEngineContext* in_dataEngineContext,
                                     DSIExtDataEngineContext* in_statementContext,
                                     ETRelationalExpr* in_left,
                                     ETRelationalExpr* in_right,
                                     quarn_uint32 in_joinKind,
                                     const std::atomic<bool>* in_cancelFlag) :
        ETJoinAlgorithm(in_joinKind),
        m_slaveRelation(nullptr),
        m_swapped(ET_JOIN_RIGHT_OUTER == in_joinKind),
        m_slaveHasRows(true),
        m_unitsLoaded(false),
        m_memoryAgent(nullptr),
        m_heldMemory(0),
        m_cancelFlag(in_cancelFlag)
    {
        if ((nullptr == in_left) || (nullptr == in_right))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_slaveRelation = m_swapped ? in_right : in_left;
        ETRelationalExpr* masterRelation = m_swapped ? in_left : in_right;
        m_slave = Support::MakeAutoPtr<InMemJoinUnit>(m_slaveRelation);
        m_master = Support::MakeAutoPtr<RelationWrapperJoinUnit>(in_dataEngineContext, in_statementContext, masterRelation,
                                                             ET_JOIN_FULL_OUTER == in_joinKind, in_cancelFlag);
    }

    NBJoinAlgorithm::~NBJoinAlgorithm() = default;

    // The master is served first and the slave takes all that remains, as long as it has rows to
    // load. If the master takes 200 of 1000, the slave gets 800 and the result is 1000; once the
    // slave input is used up, only the 200 are taken.
    quarn_uint64 NBJoinAlgorithm::AssignMemory(quarn_uint64 in_offered)
    {
        const quarn_uint64 masterTaken = m_master->AssignMemory(in_offered);
        quarn_uint64 taken = masterTaken;
        if (masterTaken < in_offered)
        {
            if (m_slaveHasRows)
            {
                m_slave->GiveMemory(in_offered - masterTaken);
                taken = in_offered;
            }
        }
        // Running total of what is owed to the memory agent; Close gives it back.
        m_heldMemory += taken;
        return taken;
    }

    quarn_uint64 NBJoinAlgorithm::GetMinimumMemory() { return m_slave->GetMinimumMemory() + m_master->GetMinimumMemory(); }

    // Keeps the slave relation one row ahead: while m_slaveHasRows is true, it stands on a row not
    // yet in the unit. Callers can thus tell whether another block follows without loading it.
    bool NBJoinAlgorithm::MoveSlaveRelation()
    {
        ETMoveRequest next;
        next.m_direction = 2; // DSI_DIR_NEXT
        next.m_offset = 1;
        m_slaveHasRows = m_slaveRelation->Move(next);
        return m_slaveHasRows;
    }

    // Only the slave input is opened here and moved to its first row. The master waits for the
    // first LoadMasterSlave that needs it, so an empty slave input can end the join without
    // opening the master.
    void NBJoinAlgorithm::Open(quarn_int32 in_cursorType)
    {
        m_slaveRelation->Open(ETRelationalExpr::Context::ForCursorType(in_cursorType));
        MoveSlaveRelation();
        m_slave->Reset();
        m_masterOpen = false;
        m_unitsLoaded = false;
    }

    void NBJoinAlgorithm::Reset()
    {
        m_slaveRelation->Reset();
        MoveSlaveRelation();
        // A master that was never opened has nothing to rewind.
        if (m_masterOpen)
        {
            m_master->Reset();
        }
        m_slave->Reset();
        m_unitsLoaded = false;
    }

    void NBJoinAlgorithm::Close()
    {
        m_slave->Clear();
        m_slaveRelation->Close();
        // Back to the starting value, so that AssignMemory gives the slave unit memory again
        // before the next Open.
        m_slaveHasRows = true;
        m_master->Close();
        m_masterOpen = false;
        m_slave->ReleaseBlockMemory();
        if ((nullptr != m_memoryAgent) && (0 != m_heldMemory))
        {
            m_memoryAgent->RecycleMemory(m_heldMemory);
        }
        m_heldMemory = 0;
    }

    // Fills the slave unit until it is full or the input ends. Each row is appended before the
    // relation moves on, because the relation already stands on the next row to take.
    void NBJoinAlgorithm::LoadSlaveUnit()
    {
        if (!m_slave->HasRoom())
        {
            // Not even one row fits in the memory the slave unit was given.
            QR_THROW_INVALID_OPERATION("LoadSlaveUnit");
        }
        // Checked once up front, since a block of fewer than 1024 rows never reaches the check
        // inside the loop.
        if (nullptr != m_cancelFlag)
        {
            CheckAndThrowIfCanceled(*m_cancelFlag);
        }
        for (quarn_uint32 loaded = 1; m_slaveHasRows && m_slave->HasRoom(); ++loaded)
        {
            m_slave->AppendRow(m_slaveRelation);
            MoveSlaveRelation();
            if ((nullptr != m_cancelFlag) && (0 == (loaded % SLAVE_LOAD_POLL_ROWS)))
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
        }
    }

    // Produces the next pair of units. If 2500 slave rows arrive and 1000 fit in memory, there are
    // three pairs and the master is read three times.
    bool NBJoinAlgorithm::LoadMasterSlave(SlaveUnit*& out_slave, MasterUnit*& out_master)
    {
        if (!m_unitsLoaded)
        {
            // With no slave rows, only a full outer join can still give results: its master rows
            // come out unmatched against an empty unit. The other kinds end at once.
            if ((ET_JOIN_FULL_OUTER != m_joinKind) && !m_slaveHasRows)
            {
                return false;
            }
        }
        else
        {
            if (!m_slaveHasRows)
            {
                return false;
            }
            // The old block must be emptied before loading, and the master returns to its start to
            // meet the new rows.
            m_slave->Reset();
            m_master->ResetRelation();
        }
        const bool firstPair = !m_unitsLoaded;
        if (!m_masterOpen)
        {
            m_master->Open();
            m_masterOpen = true;
        }
        LoadSlaveUnit();
        // Only the first pair can show that the whole input fits. Later blocks follow a full one,
        // so their memory is kept.
        if (firstPair && !m_slaveHasRows)
        {
            // The whole slave operand fits in one block: what it does not use goes back.
            const quarn_uint64 freed = m_slave->TrimMemory();
            if ((0 != freed) && (nullptr != m_memoryAgent))
            {
                m_memoryAgent->RecycleMemory(freed);
                // What was given back leaves the total, or Close would return it twice. The
                // minimum keeps the unsigned count from wrapping below zero.
                m_heldMemory -= std::min(freed, m_heldMemory);
            }
        }
        m_unitsLoaded = true;
        out_slave = m_slave.Get();
        out_master = m_master.Get();
        return true;
    }

    // A master row counts as unmatched only after the last slave block: one without a partner in
    // block 1 of 3 may find it in block 3. Until m_slaveHasRows is false, such rows are passed
    // over.
    bool NBJoinAlgorithm::MoveAfterUnmatchedMasterRow()
    {
        if (!m_slaveHasRows && m_master->IsCurRowUnmatched())
        {
            return ETJoinAlgorithm::MoveAfterUnmatchedMasterRow();
        }
        return m_master->MoveToNextRow();
    }
}
}
