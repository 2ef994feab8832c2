// The nested-block fallback of the hash join, with the key equalities as filters.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBFallBackJoinAlgorithm.h"

#include "DSI/Core/IColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETAddColRelation.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBJoinAlgorithm.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // The nested-block joiner built here is not told of the key equalities. They are added later
    // through AddFilter and tested in MoveToNextSlaveRow on the pairs the joiner produces.
    NBFallBackJoinAlgorithm::NBFallBackJoinAlgorithm(DSIExtDataEngineContext* in_dataEngineContext,
                                                     HHDataSource* in_leftSource, HHDataSource* in_rightSource,
                                                     quarn_uint32 in_joinKind, quarn_uint64 in_leftRowSize,
                                                     quarn_uint64 in_rightRowSize, quarn_uint32 in_blockSize,
                                                     DSIExtDataEngineContext* in_statementContext,
                                                     DSIExtCustomObjectFactory* in_comparisonContext,
                                                     const std::atomic<bool>* in_cancelFlag) :
        m_leftSource(in_leftSource),
        m_rightSource(in_rightSource),
        m_statementContext(in_statementContext),
        m_comparisonContext(in_comparisonContext),
        m_blockSize(in_blockSize),
        m_leftRowSize(in_leftRowSize),
        m_rightRowSize(in_rightRowSize),
        m_numBlocksAvailable(0)
    {
        if ((nullptr == in_leftSource) || (nullptr == in_rightSource))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The filters refer to these wrappers instead of to a join unit, so they can be built
        // before any unit exists. LoadNextJoinUnit points the wrappers at the real units.
        m_leftWrapper = Support::MakeAutoPtr<ETJoinedUnitWrapper>(in_leftSource);
        m_rightWrapper = Support::MakeAutoPtr<ETJoinedUnitWrapper>(in_rightSource);
        m_joiner = Support::MakeAutoPtr<NBJoinAlgorithm>(in_dataEngineContext, in_statementContext, in_leftSource,
                                                     in_rightSource, in_joinKind, in_cancelFlag);
    }

    NBFallBackJoinAlgorithm::~NBFallBackJoinAlgorithm()
    {
        // The filters read through the wrappers; the sources must not keep
        // blocks that go with this join.
        m_filters.clear();
        m_joiner.Reset();
        // Blocks are still present only if Open was not followed by Close. The sources are called
        // in that case, so they must still exist when this object is destroyed.
        if (!m_blocks.empty())
        {
            m_leftSource->ReleaseMemBlock();
            m_rightSource->ReleaseMemBlock();
        }
    }

    // Adds one key equality; a pair must satisfy all of them. Filters belong before Open, which
    // opens those present at that time.
    void NBFallBackJoinAlgorithm::AddFilter(quarn_uint16 in_leftColumn, quarn_uint16 in_rightColumn,
                                            QRComparisonType in_operator)
    {
        if (QR_COMP_EQ != in_operator)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Support::SharedPtr<ETValueExpr> left(new ETColumnRef(m_leftWrapper.Get(), in_leftColumn, false));
        Support::SharedPtr<ETValueExpr> right(new ETColumnRef(m_rightWrapper.Get(), in_rightColumn, false));
        // The left column's metadata alone decides the type of the comparison.
        DSI::IColumn* column = m_leftWrapper->GetColumn(in_leftColumn);
        // Without a statement context the flag is taken as false.
        const bool emptyIsNull = (nullptr != m_statementContext) && m_statementContext->GetProperty0Flag();
        Support::AutoPtr<ETBooleanExpr> filter =
            ETComparisonFactory::MakeNewComparison(QR_COMP_EQ, column->GetMetadata(), column->GetColumnMetadata(),
                                                   left, right, m_comparisonContext, emptyIsNull);
        QUARN_ASSERT(!filter.IsNull());
        m_filters.push_back(std::move(filter));
    }

    void NBFallBackJoinAlgorithm::SetMemManagerAgent(MemManagerAgent* in_agent) { m_joiner->SetMemManagerAgent(in_agent); }

    // The joiner's own minimum plus one read block for each source.
    quarn_uint64 NBFallBackJoinAlgorithm::GetMinimumMemory()
    {
        return m_joiner->GetMinimumMemory() + 2 * static_cast<quarn_uint64>(m_blockSize);
    }

    // Sets aside the two read blocks once, from the first offer large enough, and passes the rest
    // to the joiner. With blocks of 64000, an offer of 200000 reserves 128000 and offers the
    // joiner 72000. Later offers go to the joiner whole, as does an offer too small for both
    // blocks. The result is what was taken, which can be less than the offer.
    quarn_uint64 NBFallBackJoinAlgorithm::AssignMemory(quarn_uint64 in_offered)
    {
        const quarn_uint64 readBlocks = 2 * static_cast<quarn_uint64>(m_blockSize);
        quarn_uint64 reserved = 0;
        if ((0 == m_numBlocksAvailable) && (in_offered >= readBlocks))
        {
            m_numBlocksAvailable = 2;
            reserved = readBlocks;
        }
        const quarn_uint64 rest = in_offered - reserved;
        return reserved + ((0 == rest) ? 0 : m_joiner->AssignMemory(rest));
    }

    void NBFallBackJoinAlgorithm::Open(quarn_int32 in_cursorType)
    {
        // Blocks left from an earlier Open without a Close are used again. New ones need the
        // reservation made by AssignMemory, which the assertion checks.
        if (m_blocks.empty())
        {
            QUARN_ASSERT(2 == m_numBlocksAvailable);
            m_blocks.push_back(Support::MakeAutoPtr<MemBlock>(m_leftSource->GetNumColumns(), m_leftRowSize));
            m_blocks.back()->AddAllocatedMemory(m_blockSize);
            m_blocks.push_back(Support::MakeAutoPtr<MemBlock>(m_rightSource->GetNumColumns(), m_rightRowSize));
            m_blocks.back()->AddAllocatedMemory(m_blockSize);
        }
        QUARN_ASSERT(2 == m_blocks.size());
        // The caches must be in place before the joiner opens, because its Open already moves the
        // slave source to its first row. Block 0 belongs to the left source and block 1 to the
        // right.
        m_leftSource->SetCache(m_blocks[0].Get());
        m_rightSource->SetCache(m_blocks[1].Get());
        for (Support::AutoPtr<ETBooleanExpr>& filter : m_filters)
        {
            filter->Open();
        }
        m_joiner->Open(in_cursorType);
    }

    // Passes on the joiner's next pair of units and points the wrappers at them. Without this step
    // the filters would go on reading the previous units. When no pair is left, the wrappers keep
    // their old units.
    bool NBFallBackJoinAlgorithm::LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit)
    {
        if (!m_joiner->LoadNextJoinUnit(out_leftUnit, out_rightUnit))
        {
            return false;
        }
        m_leftWrapper->SetJoinUnit(out_leftUnit);
        m_rightWrapper->SetJoinUnit(out_rightUnit);
        return true;
    }

    // Advances the joiner until a pair passes all filters, so the caller never sees a rejected
    // pair. Marking a pair as matched is left to the caller, through MatchCurrentRows; a pair
    // rejected here therefore does not count as a match.
    bool NBFallBackJoinAlgorithm::MoveToNextSlaveRow()
    {
        while (m_joiner->MoveToNextSlaveRow())
        {
            // An outer row has no partner to compare with, so it is returned untested. The
            // equalities would otherwise reject it and the outer join would lose the row.
            if (m_joiner->IsOuterRow())
            {
                return true;
            }
            bool passed = true;
            // The first filter that fails settles the pair. With no filters, every pair passes.
            for (Support::AutoPtr<ETBooleanExpr>& filter : m_filters)
            {
                // UNKNOWN rejects the pair as FALSE does.
                if (!filter->IsTrue())
                {
                    passed = false;
                    break;
                }
            }
            if (passed)
            {
                return true;
            }
        }
        return false;
    }

    // These calls go straight to the joiner, which holds the row positions, the match state and
    // the choice of sides.
    bool NBFallBackJoinAlgorithm::IsSwapped() { return m_joiner->IsSwapped(); }
    void NBFallBackJoinAlgorithm::MatchCurrentRows() { m_joiner->MatchCurrentRows(); }
    bool NBFallBackJoinAlgorithm::IsOuterRow() { return m_joiner->IsOuterRow(); }
    bool NBFallBackJoinAlgorithm::MoveToNextMasterRow() { return m_joiner->MoveToNextMasterRow(); }
    void NBFallBackJoinAlgorithm::RewindSlave() { m_joiner->RewindSlave(); }
    void NBFallBackJoinAlgorithm::Reset() { m_joiner->Reset(); }

    void NBFallBackJoinAlgorithm::Close()
    {
        // The sources let go of the blocks before the list is cleared, since clearing destroys
        // them.
        m_leftSource->ReleaseMemBlock();
        m_rightSource->ReleaseMemBlock();
        m_blocks.clear();
        for (Support::AutoPtr<ETBooleanExpr>& filter : m_filters)
        {
            filter->Close();
        }
        m_joiner->Close();
    }
}
}
