// NBJoinAlgorithm: the nested-block join.  It buffers one input (the slave)
// block by block and scans the other (the master) again for every block.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETRelationalExpr;

    class NBJoinAlgorithm : public ETJoinAlgorithm
    {
    public:
        /// The operands are borrowed (the join node owns them). Right outer
        /// joins buffer the right operand, every other kind the left one.
        NBJoinAlgorithm(DSIExtDataEngineContext* in_dataEngineContext,
                        DSIExtDataEngineContext* in_statementContext,
                        ETRelationalExpr* in_left,
                        ETRelationalExpr* in_right,
                        quarn_uint32 in_joinKind,
                        const std::atomic<bool>* in_cancelFlag);
        ~NBJoinAlgorithm() override;

        void SetMemManagerAgent(MemManagerAgent* in_agent) override { m_memoryAgent = in_agent; }
        quarn_uint64 AssignMemory(quarn_uint64 in_offered) override;
        quarn_uint64 GetMinimumMemory() override;

        bool IsSwapped() override { return m_swapped; }
        void Open(quarn_int32 in_cursorType) override;
        void Reset() override;
        void Close() override;

        quarn_uint64 GetHeldMemory() const { return m_heldMemory; }

    protected:
        bool LoadMasterSlave(SlaveUnit*& out_slave, MasterUnit*& out_master) override;
        bool MoveAfterUnmatchedMasterRow() override;

    private:
        void LoadSlaveUnit();
        bool MoveSlaveRelation();

        ETRelationalExpr* m_slaveRelation;
        Support::AutoPtr<InMemJoinUnit> m_slave;
        Support::AutoPtr<RelationWrapperJoinUnit> m_master;
        bool m_swapped;
        bool m_slaveHasRows;
        bool m_unitsLoaded;
        /// Whether the master unit is open: it opens at the first unit's
        /// load, not in Open, so that a full outer join copies its master
        /// input only once a row is asked for.  The execution reads the
        /// first row, so the copy is still made in SQLExecute, under the
        /// execution's deadline, as a hash join reads its inputs there.
        bool m_masterOpen = false;
        MemManagerAgent* m_memoryAgent;
        quarn_uint64 m_heldMemory;
        const std::atomic<bool>* m_cancelFlag;
    };
}
}
