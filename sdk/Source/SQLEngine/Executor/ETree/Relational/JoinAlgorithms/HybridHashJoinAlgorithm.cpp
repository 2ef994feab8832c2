// The hybrid hash join: partition pairs, their states and the join's memory.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETAddColRelation.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MasterPartitionState.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/NBFallBackJoinAlgorithm.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortSupport.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The width a long-data column counts with in a stored row (its
    /// locator and the first bytes).
    const quarn_uint32 LONG_DATA_ROW_WIDTH = 256;

    /// The most pairs a list of pairs may hold.
    const size_t MAX_PAIR_LIST_LENGTH = 268435455;

    // Serves both for a row too wide to be given a block size and for too little memory to start
    // joining.
    [[noreturn]] void ThrowMemAllocError()
    {
        QUARN_THROW(DSI::DSIException(Support::DIAG_MEM_ALLOC_ERR, quarn_wstring(u"DSIMemAllocErr")));
    }

    // Guards the casts in TakeSpilled and TakeKept: these take any state that is not a slave
    // repartition for a master one.
    bool IsRepartitionKind(const Partition& in_state)
    {
        return (Partition::SLAVE_REPARTITION == in_state.GetState()) ||
               (Partition::MASTER_REPARTITION == in_state.GetState());
    }

    // Moves out the partitions whose rows went to the file and are still to be joined. The caller
    // must have checked that the state is a repartition state, and owns the partitions from then
    // on.
    PartitionMap TakeSpilled(Partition& io_state)
    {
        if (Partition::SLAVE_REPARTITION == io_state.GetState())
        {
            return static_cast<SlaveRepartitionState&>(io_state).TakeSpilledPartitions();
        }
        return static_cast<MasterRepartitionState&>(io_state).TakeSpilledPartitions();
    }

    // Like TakeSpilled, but for the partitions a state kept for a replay. They go to the finished
    // pairs, not to the pending ones.
    PartitionMap TakeKept(Partition& io_state)
    {
        if (Partition::SLAVE_REPARTITION == io_state.GetState())
        {
            return static_cast<SlaveRepartitionState&>(io_state).TakeKeptPartitions();
        }
        return static_cast<MasterRepartitionState&>(io_state).TakeKeptPartitions();
    }

    /// A whole join input: its size is not measured before it is read.
    bool IsSizeUnknown(const Partition& in_partition) { return ~0ull == in_partition.GetBlockCount(); }

    // Called before a pair is added, so a list stops at the limit and the pair stays with the
    // caller.
    void CheckPairListLength(const std::deque<HybridHashJoinAlgorithm::PartitionPair>& in_list)
    {
        if (in_list.size() >= MAX_PAIR_LIST_LENGTH)
        {
            QUARN_TRACE_THROW("std::length_error(\"list too long\")");
            throw std::length_error("list too long");
        }
    }
}

    // DummySlaveUnit.

    bool DummySlaveUnit::RetrieveData(quarn_uint16, ETDataRequest&) { QR_THROW_INVALID_OPERATION("RetrieveData"); }

    // HybridHashJoinAlgorithm.

    HybridHashJoinAlgorithm::HybridHashJoinAlgorithm(DSIExtExecutorContext* in_contextHandle,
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
                                                     const std::atomic<bool>* in_cancelFlag) :
        ETJoinAlgorithm(in_joinKind),
        m_contextHandle(in_contextHandle),
        m_randomEngine(5489u),
        m_leftExprs(std::move(in_leftExprs)),
        m_rightExprs(std::move(in_rightExprs)),
        m_compSqlTypeMeta(std::move(in_compSqlTypeMeta)),
        m_compColMeta(std::move(in_compColMeta)),
        m_pairLoaded(false),
        m_leftIsMaster(false),
        m_keepPartitions(false),
        m_context(in_context),
        m_comparisonContext(in_comparisonContext),
        m_partitionFile(new PartitionFile()),
        m_availableBlocks(0),
        m_blocksForSlave(0),
        m_blocksForMaster(0),
        m_acceptMemory(true),
        m_memoryAgent(nullptr),
        m_heldMemory(0),
        m_longDataReservation(0),
        m_longDataReservationHeld(0),
        m_cancelFlag(in_cancelFlag),
        m_currentLevel(0)
    {
        // Checked before the body below reads the operands' column counts and the number of key
        // expressions.
        if ((nullptr == in_left) || (nullptr == in_right) || m_leftExprs.IsNull() || m_rightExprs.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_property.joinKind = in_joinKind;
        // Each key is one expression per side plus one comparison type and one column description
        // that both sides share.
        QUARN_ASSERT(m_leftExprs->GetChildCount() == m_rightExprs->GetChildCount() &&
                     m_compSqlTypeMeta.size() == m_compColMeta.size() &&
                     m_leftExprs->GetChildCount() == m_compSqlTypeMeta.size());
        const quarn_size_t keyCount = m_leftExprs->GetChildCount();
        for (quarn_size_t i = 0; i < keyCount; ++i)
        {
            // The key columns are added behind an input's own columns. With 5 columns and 2 keys,
            // the keys are columns 5 and 6 of the widened input.
            m_property.leftKeyColumns.push_back(static_cast<quarn_uint16>(in_left->GetColumnCount() + i));
            m_property.rightKeyColumns.push_back(static_cast<quarn_uint16>(in_right->GetColumnCount() + i));
        }
        m_leftInput = CreateKeyColumnRelation(in_left, m_leftExprs.Get(), in_columnTag);
        m_rightInput = CreateKeyColumnRelation(in_right, m_rightExprs.Get(), in_columnTag);
        CheckJoinOnLongData();
        // Needs the widened inputs, whose key columns are part of the stored row, and sets the
        // block size that the memory methods divide and multiply by.
        InitializeRowLayout();
        CreateHashColComparator();
    }

    // The members are dropped in the order of who reads from whom. The fallback works on data
    // sources of partitions held in the pair lists, so it goes before the lists do.
    HybridHashJoinAlgorithm::~HybridHashJoinAlgorithm()
    {
        // The states and partitions read through the inputs and the file.
        m_fallBack.Reset();
        m_leftState.Reset();
        m_rightState.Reset();
        m_currentPair = PartitionPair();
        m_dummySlave.Reset();
        m_pendingPairs.clear();
        m_finishedPairs.clear();
    }

    // Wraps an input so that its key expressions appear as extra columns. Both sides get clones of
    // the same comparison types, so a left key and a right key come out in one type and can be
    // hashed and compared with each other. The expressions stay owned by the join.
    Support::AutoPtr<ETAddColRelation> HybridHashJoinAlgorithm::CreateKeyColumnRelation(ETRelationalExpr* in_relation,
                                                                                       ETValueList* in_exprs,
                                                                                       void* in_columnTag)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns = Support::MakeAutoPtr<DSI::DSIResultSetColumns>(true);
        for (size_t i = 0; i < m_compSqlTypeMeta.size(); ++i)
        {
            QUARN_ASSERT(!m_compSqlTypeMeta[i].IsNull() && !m_compColMeta[i].IsNull());
            columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                Support::AutoPtr<Support::SqlTypeMetadata>(m_compSqlTypeMeta[i]->Clone()),
                Support::AutoPtr<DSI::DSIColumnMetadata>(m_compColMeta[i]->Clone()))));
        }
        return Support::MakeAutoPtr<ETAddColRelation>(in_relation, in_exprs, std::move(columns), in_columnTag);
    }

    // A key is kept whole in the row, for hashing and comparing, while a long value is stored as a
    // locator. A long type on either side is thus enough to refuse the join.
    void HybridHashJoinAlgorithm::CheckJoinOnLongData()
    {
        for (size_t i = 0; i < m_property.leftKeyColumns.size(); ++i)
        {
            if (m_leftInput->GetColumn(m_property.leftKeyColumns[i])->GetMetadata()->IsLOBType() ||
                m_rightInput->GetColumn(m_property.rightKeyColumns[i])->GetMetadata()->IsLOBType())
            {
                QR_THROW_INVALID_OPERATION("CheckJoinOnLongData");
            }
        }
    }

    // Lays out the stored row of one side: the needed columns in input order, then the info cell.
    // With 4 columns of which the second is not needed, the map becomes {0, -1, 1, 2, 3}, and
    // there are 4 stored columns. CopyRow depends on this rising order.
    void HybridHashJoinAlgorithm::InitializeSideLayout(ETAddColRelation& in_input,
                                                       const std::vector<quarn_uint16>& in_keyColumns,
                                                       HHDataSource::DataNeededMap& out_map,
                                                       HHDataSource::InlineLimits& out_inlineLimits,
                                                       quarn_uint16& out_storedColumnCount, quarn_uint64& out_rowSize,
                                                       Support::AutoPtr<JoinLongDataCache>& io_longDataCache)
    {
        const quarn_uint16 count = in_input.GetColumnCount();
        out_rowSize = 0;
        // One entry more than there are columns, the extra one for the info cell; -1 marks a
        // column that is not stored.
        out_map.assign(static_cast<size_t>(count) + 1, -1);
        out_inlineLimits.clear();
        quarn_int16 stored = 0;
        for (quarn_uint16 c = 0; c < count; ++c)
        {
            if (!in_input.GetDataNeeded(c))
            {
                continue;
            }
            DSI::IColumn* column = in_input.GetColumn(c);
            const Support::SqlTypeMetadata* type = column->GetMetadata();
            quarn_uint64 width = DSI::RowProperties::GetMaxColumnWidth(column, LONG_DATA_ROW_WIDTH);
            quarn_uint32 inlineLimit = 0;
            // A text or binary value may be longer than its declared size: one
            // that is not a key is kept in the row up to a limit, and beyond
            // it through the cache, so that it never makes the row too wide
            // for a record. A key is kept whole, for the hash and comparisons.
            if (type->IsCharacterOrBinaryType() && !type->IsLOBType() &&
                (in_keyColumns.end() == std::find(in_keyColumns.begin(), in_keyColumns.end(), c)))
            {
                // The declared width is used as the limit when it lies within the two bounds,
                // otherwise the nearer bound is. The row is charged one byte more, for the mark
                // that tells an inline value from a locator.
                inlineLimit = static_cast<quarn_uint32>(std::clamp<quarn_uint64>(
                    width, MIN_INLINE_VALUE_BYTES, MAX_INLINE_VALUE_BYTES));
                width = static_cast<quarn_uint64>(inlineLimit) + 1;
            }
            if ((nullptr == io_longDataCache) && (type->IsLOBType() || (0 != inlineLimit)))
            {
                // Made at the first column that may need it, one cache per side. It is given the
                // input itself, so that it can read the rest of a value from there.
                io_longDataCache = Support::MakeAutoPtr<JoinLongDataCache>(&in_input);
            }
            // A long value is read in pieces of the cache's size: that piece
            // is what the reservation stands for. A text value past its
            // inline limit is read whole before it is cached and the cache
            // reads it again into that same buffer, so it needs none; the
            // most joins have only such columns and no value that long.
            if (type->IsLOBType() && (0 == m_longDataReservation))
            {
                // A negative value means that the bytes are still to be gathered; AssignMemory
                // turns the sign once it has them all. The first long column met on either side
                // sets it, and later ones leave it alone.
                m_longDataReservation = -static_cast<quarn_int64>(io_longDataCache->GetSize());
            }
            out_rowSize += width;
            out_inlineLimits.push_back(inlineLimit);
            out_map[c] = stored++;
        }
        out_map[count] = stored;
        // The info cell is stored plainly, so its limit is 0. Its entry brings the list up to the
        // stored column count, which HHDataSource asserts.
        out_inlineLimits.push_back(0);
        out_storedColumnCount = static_cast<quarn_uint16>(stored + 1);
        // Eight bytes for each stored column and eight for the row itself: 40 bytes for 4 stored
        // columns. CheckRowFitsRecord starts its count from the same sum.
        out_rowSize += (static_cast<quarn_uint64>(out_storedColumnCount) + 1) * 8;
    }

    void HybridHashJoinAlgorithm::InitializeRowLayout()
    {
        InitializeSideLayout(*m_leftInput, m_property.leftKeyColumns, m_property.leftColumnMap,
                             m_property.leftInlineLimits, m_property.leftStoredColumnCount, m_property.leftRowSize,
                             m_property.leftLongDataCache);
        InitializeSideLayout(*m_rightInput, m_property.rightKeyColumns, m_property.rightColumnMap,
                             m_property.rightInlineLimits, m_property.rightStoredColumnCount, m_property.rightRowSize,
                             m_property.rightLongDataCache);
        EnsureEnoughSpaceReserved();
    }

    // Sets one block size for both sides, chosen by the wider row, so that a block can serve
    // either side and the memory counts need no side. The file takes the row size as 32 bits,
    // hence the check before the cast.
    void HybridHashJoinAlgorithm::EnsureEnoughSpaceReserved()
    {
        const quarn_uint64 rowSize = std::max(m_property.leftRowSize, m_property.rightRowSize);
        if (rowSize > 0xFFFFFFFFull)
        {
            ThrowMemAllocError();
        }
        m_property.memoryBlockSize = m_partitionFile->SetBlockSize(static_cast<quarn_uint32>(rowSize));
        QUARN_ASSERT(m_property.memoryBlockSize);
    }

    // Builds the comparator that the slave states use on keys. The key numbers are positions
    // within the key list, 0 and up, not column numbers of an input. The key set points at the
    // join's comparison types and the comparator at the key set, so both are kept as members.
    void HybridHashJoinAlgorithm::CreateHashColComparator()
    {
        QUARN_ASSERT(m_context);
        std::vector<ETColumnKeyInfo> keys;
        for (size_t i = 0; i < m_compSqlTypeMeta.size(); ++i)
        {
            keys.emplace_back(static_cast<quarn_uint16>(i), m_compSqlTypeMeta[i].Get(), m_compColMeta[i]->m_collation,
                              true);
        }
        m_keySet = Support::MakeAutoPtr<ETKeySet>(keys, m_context->GetEngineServices(), GetNullCollation(m_context));
        m_hashColComparator = Support::MakeAutoPtr<ETRowComparator>(m_keySet.Get());
    }

    // Memory.

    quarn_uint64 HybridHashJoinAlgorithm::GetMinimumMemory()
    {
        // The reservation counts in full whether or not it has been gathered yet, so its sign is
        // dropped. The least number of blocks comes on top of it.
        const quarn_uint64 reservation =
            static_cast<quarn_uint64>((m_longDataReservation < 0) ? -m_longDataReservation : m_longDataReservation);
        return reservation + MIN_TOTAL_BLOCKS * m_property.memoryBlockSize;
    }

    // Returns how many of the offered bytes are taken, the long-data reservation first. With a
    // reservation of 100, an offer of 60 goes to it entirely; a next offer of 70 gives it the
    // missing 40 and leaves 30 as held memory, so all 70 are taken.
    quarn_uint64 HybridHashJoinAlgorithm::AssignMemory(quarn_uint64 in_offered)
    {
        quarn_uint64 taken = 0;
        if (m_longDataReservation < 0)
        {
            // An offer short of the reservation is all taken for it, and a
            // later one tops it up: Close gives back what was taken.
            const quarn_uint64 reservation = static_cast<quarn_uint64>(-m_longDataReservation);
            taken = std::min(in_offered, reservation - m_longDataReservationHeld);
            m_longDataReservationHeld += taken;
            if (m_longDataReservationHeld == reservation)
            {
                // The positive sign marks the reservation as complete, so later offers skip this
                // part until Close turns it back.
                m_longDataReservation = -m_longDataReservation;
            }
        }
        // Once RecycleMemory has given memory back, the join takes nothing beyond the reservation
        // until it is closed, and the rest of the offer is left with the caller.
        if (m_acceptMemory && (taken < in_offered))
        {
            m_heldMemory += in_offered - taken;
            taken = in_offered;
        }
        return taken;
    }

    // Books blocks out to the two states; the states themselves were told their share when they
    // were made. With 102 blocks available, giving 17 to the master and the rest to the slave
    // books 85 for the slave and leaves none. The master's share must be below what is available,
    // so that something remains.
    void HybridHashJoinAlgorithm::AssignBlocks(quarn_uint64 in_blockForMaster, bool in_giveRestToSlave)
    {
        QUARN_ASSERT(in_blockForMaster < m_availableBlocks);
        m_blocksForMaster += in_blockForMaster;
        if (in_giveRestToSlave)
        {
            // Set rather than added to, so the slave's blocks must have been recycled before the
            // next pair is assigned.
            m_blocksForSlave = m_availableBlocks - in_blockForMaster;
            m_availableBlocks = 0;
        }
        else
        {
            m_availableBlocks -= in_blockForMaster;
        }
    }

    // Takes back all blocks of one side. The number a state reports on release has to equal the
    // number booked in AssignBlocks; a mismatch means that the memory count is wrong, and the
    // process is aborted rather than run on with it.
    void HybridHashJoinAlgorithm::RecycleBlocks(quarn_uint64 in_blocksToRecycle, bool in_fromSlave)
    {
        quarn_uint64& assigned = in_fromSlave ? m_blocksForSlave : m_blocksForMaster;
        if (in_blocksToRecycle != assigned)
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__,
                                 in_fromSlave ? "in_blocksToRecycle(%llu) != m_blocksForSlave(%llu)"
                                              : "in_blocksToRecycle(%llu) != m_blocksForMaster(%llu)",
                                 static_cast<unsigned long long>(in_blocksToRecycle),
                                 static_cast<unsigned long long>(assigned));
        }
        m_availableBlocks += assigned;
        assigned = 0;
    }

    // Keeps in_newRequired blocks and gives the other blocks and all loose bytes back. With 20
    // blocks of 1,000 bytes, 500 loose bytes and 8 blocks required, 12,500 bytes go back. From
    // here on AssignMemory declines further memory for blocks.
    void HybridHashJoinAlgorithm::RecycleMemory(quarn_uint64 in_newRequired)
    {
        QUARN_ASSERT(in_newRequired <= m_availableBlocks);
        m_acceptMemory = false;
        const quarn_uint64 bytes = (m_availableBlocks - in_newRequired) * m_property.memoryBlockSize + m_heldMemory;
        m_availableBlocks = in_newRequired;
        // Both counts are settled before the agent is called, so an offer made during that call
        // meets numbers that are already right.
        m_heldMemory = 0;
        if ((nullptr != m_memoryAgent) && (0 != bytes))
        {
            m_memoryAgent->RecycleMemory(bytes);
        }
    }

    // Turns the blocks back into plain bytes, so that Close can return one sum. Both states must
    // have been released first, since booked blocks are not counted here.
    void HybridHashJoinAlgorithm::DestroyBlocks()
    {
        QUARN_ASSERT(0 == m_blocksForSlave && 0 == m_blocksForMaster);
        m_heldMemory += m_availableBlocks * m_property.memoryBlockSize;
        m_availableBlocks = 0;
    }

    // The blocks needed to hold a partition in memory, with two more for working through the pair:
    // 10 blocks need 12. A missing side needs the single block that a one-sided pair is given.
    quarn_uint64 HybridHashJoinAlgorithm::GetRequiredBlocks(const Partition* in_partition)
    {
        if (nullptr == in_partition)
        {
            return 1;
        }
        const quarn_uint64 blocks = in_partition->GetBlockCount();
        // An input of unknown size reports the largest number there is, and adding 2 would wrap it
        // to 1 and make it seem to fit. It stays at the largest number.
        return (blocks > ~0ull - 2) ? ~0ull : blocks + 2;
    }

    // Gives the blocks with which any listed pair can be joined in memory. A pair needs only its
    // cheaper side to fit, hence the inner minimum. A one-sided pair counts as 1, and empty lists
    // give 0.
    quarn_uint64 HybridHashJoinAlgorithm::GetMaxRequiredBlocks() const
    {
        quarn_uint64 most = 0;
        for (const std::deque<PartitionPair>* list : {&m_pendingPairs, &m_finishedPairs})
        {
            for (const PartitionPair& pair : *list)
            {
                most = std::max(most, std::min(GetRequiredBlocks(pair.left.Get()), GetRequiredBlocks(pair.right.Get())));
            }
        }
        return most;
    }

    // Picks the number of partitions to split into: the smallest power of two, from 2 up, that
    // exceeds n / k. With 102 blocks, n is 100, its root 10 is above the floor of 5, q is 10, and
    // the result is 16. The loop stops at the highest bit, as one more shift would give 0.
    quarn_uint32 HybridHashJoinAlgorithm::CalculateNumHashBuckets(quarn_uint64 in_numAvailableBlocks)
    {
        QUARN_ASSERT(in_numAvailableBlocks >= MIN_TOTAL_BLOCKS);
        const quarn_uint64 n = in_numAvailableBlocks - 2;
        const quarn_uint32 s = static_cast<quarn_uint32>(std::sqrt(static_cast<float>(n)));
        const quarn_uint64 k = std::max<quarn_uint64>(5, s);
        const quarn_uint32 q = static_cast<quarn_uint32>(n / k);
        quarn_uint32 buckets = 2;
        while ((buckets <= q) && (buckets < 0x80000000u))
        {
            buckets <<= 1;
        }
        return buckets;
    }

    // Opening, closing and replay.

    void HybridHashJoinAlgorithm::Open(quarn_int32 in_cursorType)
    {
        const ETRelationalExpr::Context context = ETRelationalExpr::Context::ForCursorType(in_cursorType);
        m_leftInput->Open(context);
        try
        {
            m_rightInput->Open(context);
        }
        catch (...)
        {
            // If the right input fails to open, the left one is closed again, so a failed Open
            // leaves no input open behind it.
            m_leftInput->Close();
            throw;
        }
        // A pass before left its values in the caches: a new pass starts
        // from empty ones, which open their files at their first value.
        for (JoinLongDataCache* cache : {m_property.leftLongDataCache.Get(), m_property.rightLongDataCache.Get()})
        {
            if (nullptr != cache)
            {
                cache->Clear();
            }
        }
        m_pairLoaded = false;
        // Nothing is left of a pass before (Close emptied the lists); what a
        // pass that ended without Close left is dropped, not leaked.
        ClearPartitionPairs(m_finishedPairs);
        ClearPartitionPairs(m_pendingPairs);
        // Comes last, since it adds the pair of whole inputs to the pending list that was just
        // cleared.
        CreateInitialPartitions();
    }

    // Starts a pass with a single pair made of the two whole inputs. Their partitions are not
    // entered in m_levels, so they count as level 0.
    void HybridHashJoinAlgorithm::CreateInitialPartitions()
    {
        m_levels.clear();
        PartitionPair pair;
        pair.left = Support::MakeAutoPtr<Partition>(
            m_partitionFile->GetNewPartitionNumber(),
            new HHRelationalDataSource(m_leftInput.Get(), m_property.leftLongDataCache.Get(), &m_property.leftColumnMap,
                                       m_property.leftStoredColumnCount, m_partitionFile, &m_property.leftInlineLimits),
            &m_property.leftKeyColumns, m_property.leftRowSize, m_property.memoryBlockSize, &m_randomEngine);
        // The unknown size keeps the pair from seeming to fit in memory. LoadMasterSlave
        // recognises two unknown sizes and splits the inputs without asking whether that is
        // worthwhile.
        pair.left->SetSizeUnknown();
        pair.right = Support::MakeAutoPtr<Partition>(
            m_partitionFile->GetNewPartitionNumber(),
            new HHRelationalDataSource(m_rightInput.Get(), m_property.rightLongDataCache.Get(),
                                       &m_property.rightColumnMap, m_property.rightStoredColumnCount, m_partitionFile,
                                       &m_property.rightInlineLimits),
            &m_property.rightKeyColumns, m_property.rightRowSize, m_property.memoryBlockSize, &m_randomEngine);
        pair.right->SetSizeUnknown();
        m_pendingPairs.push_back(std::move(pair));
    }

    // Asks each input first, because a replay has already closed them by the time Close runs.
    void HybridHashJoinAlgorithm::CloseInputs()
    {
        if (m_leftInput->IsOpen())
        {
            m_leftInput->Close();
        }
        if (m_rightInput->IsOpen())
        {
            m_rightInput->Close();
        }
    }

    // Ends the pass and returns all memory. The readers go before what they read, and the states
    // are released before DestroyBlocks, which requires that no block is booked to a side. The
    // join can be opened again afterwards.
    void HybridHashJoinAlgorithm::Close()
    {
        if (nullptr != m_fallBack)
        {
            m_fallBack->Close();
            m_fallBack.Reset();
        }
        CloseInputs();
        ClearPartitionPairs(m_finishedPairs);
        ClearPartitionPairs(m_pendingPairs);
        ReleaseStates();
        DestroyBlocks();
        quarn_uint64 bytes = m_heldMemory + m_longDataReservationHeld;
        m_longDataReservationHeld = 0;
        if (m_longDataReservation > 0)
        {
            // The reservation counts as not gathered again, so the next pass collects it from new
            // offers.
            m_longDataReservation = -m_longDataReservation;
        }
        // Nothing is held from here on: memory the manager offers while it
        // takes this back is taken (and counted) anew.
        m_heldMemory = 0;
        m_acceptMemory = true;
        if ((nullptr != m_memoryAgent) && (0 != bytes))
        {
            m_memoryAgent->RecycleMemory(bytes);
        }
    }

    // Makes the join start over. The first call reads the inputs again and has their partitions
    // kept; later calls replay those partitions and do not touch the input rows again.
    void HybridHashJoinAlgorithm::Reset()
    {
        Support::Impl::Trace(2, __func__, __FILE__, __LINE__, "Hash join reset: %s",
                             m_keepPartitions ? "the kept partitions are replayed"
                                              : "the inputs are read again, their partitions kept");
        if (!m_keepPartitions)
        {
            // Set before the new pass makes its states, as the repartition states are told at
            // construction whether to keep their partitions.
            m_keepPartitions = true;
            m_leftInput->Reset();
            m_rightInput->Reset();
            if (nullptr != m_fallBack)
            {
                m_fallBack->Close();
                m_fallBack.Reset();
            }
            ClearPartitionPairs(m_finishedPairs);
            ClearPartitionPairs(m_pendingPairs);
            ReleaseStates();
            CreateInitialPartitions();
            return;
        }
        // The pass stopped midway: a master split still to finish writes the
        // rest of its rows to the kept partitions.
        if ((nullptr != m_currentPair.left) && (nullptr != m_leftState) &&
            (Partition::MASTER_REPARTITION == m_leftState->GetState()))
        {
            // Steps through the remaining rows for the effect alone. Stopping the split here would
            // leave the kept partitions without the rows not yet read, and the replay would miss
            // them. The current pair is still set only while a split is under way, since other
            // pairs move to the finished list as they start.
            while (m_leftState->MoveToNextRow())
            {
            }
        }
        else if ((nullptr != m_currentPair.right) && (nullptr != m_rightState) &&
                 (Partition::MASTER_REPARTITION == m_rightState->GetState()))
        {
            while (m_rightState->MoveToNextRow())
            {
            }
        }
        if (nullptr != m_fallBack)
        {
            m_fallBack->Close();
            m_fallBack.Reset();
        }
        // Ends the pair that was interrupted and sorts its partitions into the two lists, before
        // the finished ones are queued again.
        CollectPartitions();
        // The finished pairs go behind those still waiting, so the replay covers all of them once,
        // though in a different order.
        while (!m_finishedPairs.empty())
        {
            CheckPairListLength(m_pendingPairs);
            m_pendingPairs.push_back(std::move(m_finishedPairs.front()));
            m_finishedPairs.pop_front();
        }
        // All rows now come from the partition file, so the inputs have done their work.
        CloseInputs();
    }

    void HybridHashJoinAlgorithm::ClearPartitionPairs(std::deque<PartitionPair>& io_pairs)
    {
        for (PartitionPair& pair : io_pairs)
        {
            for (Support::AutoPtr<Partition>* partition : {&pair.left, &pair.right})
            {
                // A one-sided pair has a null side. For a side that is present, the source is
                // closed before the partition that leads to it is destroyed.
                if (nullptr != *partition)
                {
                    (*partition)->CloseSource();
                    partition->Reset();
                }
            }
        }
        io_pairs.clear();
    }

    // Releases two partitions and books their blocks back. Which of them is the slave follows from
    // m_leftIsMaster, so that flag must still be the one set when the blocks were assigned.
    void HybridHashJoinAlgorithm::ReleaseStatePair(Support::AutoPtr<Partition>& io_left,
                                                   Support::AutoPtr<Partition>& io_right)
    {
        if (nullptr != io_left)
        {
            RecycleBlocks(io_left->ReleaseMemory(), !m_leftIsMaster);
            io_left.Reset();
        }
        if (nullptr != io_right)
        {
            RecycleBlocks(io_right->ReleaseMemory(), m_leftIsMaster);
            io_right.Reset();
        }
    }

    // The states go first, as they were made over the partitions of the current pair. Their
    // release brings both booked counts to 0, so the pair's own partitions must then report 0
    // blocks, or RecycleBlocks aborts. Calling this with nothing set does no harm to the counts.
    void HybridHashJoinAlgorithm::ReleaseStates()
    {
        ReleaseStatePair(m_leftState, m_rightState);
        ReleaseStatePair(m_currentPair.left, m_currentPair.right);
        m_dummySlave.Reset();
    }

    // Pairs.

    quarn_uint32 HybridHashJoinAlgorithm::GetLevel(const Partition& in_partition) const
    {
        // A partition that was not made by a split has no entry and is at level 0, as the whole
        // inputs are.
        const auto found = m_levels.find(in_partition.GetPartitionNumber());
        return (m_levels.end() == found) ? 0 : found->second;
    }

    // Joins up partitions with the same map key, the first map being the left side. A partition
    // without a partner has no matches and is dropped unless the join keeps that side's rows. With
    // left keys {1, 2} and right keys {2, 3}, a left outer join yields the pairs 1 with nothing
    // and 2 with 2; a full outer join adds nothing with 3.
    void HybridHashJoinAlgorithm::PairPartitions(PartitionMap& io_first, PartitionMap& io_second,
                                                 std::deque<PartitionPair>& io_target)
    {
        const bool keepFirstAlone = (ET_JOIN_LEFT_OUTER == m_joinKind) || (ET_JOIN_FULL_OUTER == m_joinKind);
        const bool keepSecondAlone = (ET_JOIN_RIGHT_OUTER == m_joinKind) || (ET_JOIN_FULL_OUTER == m_joinKind);
        // The new partitions come from splitting the current pair, so they are one level below it.
        // Both sides of a pair get the same level, and either can be asked for it later.
        const quarn_uint32 level = m_currentLevel + 1;
        for (auto& entry : io_first)
        {
            PartitionPair pair;
            auto partner = io_second.find(entry.first);
            if (io_second.end() != partner)
            {
                pair.left = std::move(entry.second);
                pair.right = std::move(partner->second);
                // Taking the partner out leaves the second map with just those that have no left
                // side, which is what the loop below relies on.
                io_second.erase(partner);
            }
            else if (keepFirstAlone)
            {
                pair.left = std::move(entry.second);
            }
            else
            {
                continue;
            }
            CheckPairListLength(io_target);
            for (const Partition* partition : {pair.left.Get(), pair.right.Get()})
            {
                if (nullptr != partition)
                {
                    m_levels[partition->GetPartitionNumber()] = level;
                }
            }
            io_target.push_back(std::move(pair));
        }
        if (keepSecondAlone)
        {
            for (auto& entry : io_second)
            {
                if (nullptr == entry.second)
                {
                    continue;
                }
                CheckPairListLength(io_target);
                m_levels[entry.second->GetPartitionNumber()] = level;
                PartitionPair pair;
                pair.right = std::move(entry.second);
                io_target.push_back(std::move(pair));
            }
        }
        // What was not placed goes with the maps.
        io_first.clear();
        io_second.clear();
    }

    // Finishes the pair joined last: takes over the partitions it was split into, frees its states
    // and gives back memory that later pairs cannot use. It runs at the start of LoadMasterSlave
    // and in a replay.
    void HybridHashJoinAlgorithm::CollectPartitions()
    {
        // Nothing to collect on the first call of a pass, nor after a pair that went to the
        // fallback, which uses no states.
        if ((nullptr == m_leftState) && (nullptr == m_rightState))
        {
            return;
        }
        // The two states are made as a pair of the same plan, so looking at the left one settles
        // it for both.
        if ((nullptr != m_leftState) && IsRepartitionKind(*m_leftState))
        {
            QUARN_ASSERT(m_rightState);
            PartitionMap leftMap = TakeSpilled(*m_leftState);
            PartitionMap rightMap = TakeSpilled(*m_rightState);
            // Noted now, because PairPartitions empties both maps.
            const bool leftMapEmpty = leftMap.empty();
            PairPartitions(leftMap, rightMap, m_pendingPairs);
            if (m_keepPartitions)
            {
                // The kept partitions join the finished list, from which Reset queues them for the
                // replay.
                PartitionMap leftKept = TakeKept(*m_leftState);
                PartitionMap rightKept = TakeKept(*m_rightState);
                PairPartitions(leftKept, rightKept, m_finishedPairs);
            }
            if (!m_pairLoaded && leftMapEmpty)
            {
                // The whole slave input stayed in memory: keep only what it
                // used, and the two blocks a pair needs beyond that.
                Partition& slave = m_leftIsMaster ? *m_rightState : *m_leftState;
                Partition& master = m_leftIsMaster ? *m_leftState : *m_rightState;
                // Read before the blocks are released in the next step, as the count describes
                // what the slave has loaded.
                const quarn_uint64 loaded = static_cast<SlaveRepartitionState&>(slave).GetNumLoadedBlocks();
                // Both sides are recycled by hand so that RecycleMemory sees their blocks as
                // available. ReleaseStates releases them a second time below, and they must then
                // report 0 blocks.
                RecycleBlocks(slave.ReleaseMemory(), true);
                RecycleBlocks(master.ReleaseMemory(), false);
                // With 6 blocks loaded and 20 available, 8 are kept and 12 go back. The minimum
                // guards against asking to keep more than there is.
                RecycleMemory(std::min(loaded + 2, m_availableBlocks));
            }
        }
        ReleaseStates();
        if (m_keepPartitions)
        {
            // A replayed pair never needs more than the join holds: the
            // fallback of a skewed pair takes what there is.
            RecycleMemory(std::min(GetMaxRequiredBlocks(), m_availableBlocks));
        }
        m_pairLoaded = true;
    }

    // Sets up the block-wise join for a pair that neither fits in memory nor gains from another
    // split. It reads the pair's own data sources and compares the keys itself, through one
    // equality filter for each key.
    Support::AutoPtr<NBFallBackJoinAlgorithm> HybridHashJoinAlgorithm::CreateFallBack(Partition& in_left,
                                                                                     Partition& in_right)
    {
        DSIExtDataEngineContext* engineContext =
            (nullptr == m_contextHandle) ? m_context : m_contextHandle->GetDataEngineContext();
        Support::AutoPtr<NBFallBackJoinAlgorithm> fallBack = Support::MakeAutoPtr<NBFallBackJoinAlgorithm>(
            engineContext, in_left.GetDataSource(), in_right.GetDataSource(), m_joinKind, m_property.leftRowSize,
            m_property.rightRowSize, m_property.memoryBlockSize, m_context, m_comparisonContext, m_cancelFlag);
        for (size_t i = 0; i < m_property.leftKeyColumns.size(); ++i)
        {
            fallBack->AddFilter(m_property.leftKeyColumns[i], m_property.rightKeyColumns[i], QR_COMP_EQ);
        }
        // The fallback gets an agent of its own, which is not the join's, so that its memory is
        // obtained and counted here.
        m_fallBackAgent = Support::MakeAutoPtr<NullMemoryAgent>();
        fallBack->SetMemManagerAgent(m_fallBackAgent.Get());
        const quarn_uint64 required = fallBack->GetMinimumMemory();
        // The fallback works within what the join holds already. Its share is not taken off the
        // counts, since no blocks are assigned to states while it runs.
        quarn_uint64 have = m_availableBlocks * m_property.memoryBlockSize + m_heldMemory;
        if (required > have)
        {
            // Asks for the shortfall alone: 2,000 bytes if 10,000 are needed and 8,000 are there.
            // Without an agent nothing can be had, and the join fails with a memory error.
            const quarn_uint64 balance = required - have;
            const quarn_uint64 assigned = (nullptr == m_memoryAgent) ? 0 : m_memoryAgent->Require(balance);
            if (0 == assigned)
            {
                QR_THROW(QRSqlEngineException(Support::DIAG_MEM_ALLOC_ERR, quarn_wstring(u"MemAllocErr")));
            }
            QUARN_ASSERT(assigned == balance);
            // Counted as held memory, so that it is returned with the rest when the join gives
            // memory back.
            m_heldMemory += assigned;
            have += assigned;
        }
        fallBack->AssignMemory(have);
        // The fallback is opened last, once its filters, agent and memory are in place.
        fallBack->Open(0);
        return fallBack;
    }

    // While a fallback runs, the units come from it. When it has none left it is closed, and the
    // same call goes on with the next pair, so the caller does not notice the change.
    bool HybridHashJoinAlgorithm::LoadNextJoinUnit(JoinUnit*& out_leftUnit, JoinUnit*& out_rightUnit)
    {
        if (nullptr != m_fallBack)
        {
            if (m_fallBack->LoadNextJoinUnit(out_leftUnit, out_rightUnit))
            {
                return true;
            }
            m_fallBack->Close();
            m_fallBack.Reset();
        }
        return ETJoinAlgorithm::LoadNextJoinUnit(out_leftUnit, out_rightUnit);
    }

    // Takes the next pending pair and makes the two units that join it. A pair with a missing side
    // gets a dummy slave; otherwise the sizes decide between building one side in memory,
    // splitting both sides, and the fallback. It returns false once no pair is left.
    bool HybridHashJoinAlgorithm::LoadMasterSlave(SlaveUnit*& out_slave, MasterUnit*& out_master)
    {
        // Comes first because it frees the blocks of the last pair and may add the partitions of a
        // split to the pending list, both of which the steps below count on.
        CollectPartitions();
        const quarn_uint32 blockSize = m_property.memoryBlockSize;
        if (!m_pairLoaded || (m_heldMemory >= blockSize))
        {
            // Turns held bytes into whole blocks and keeps the remainder: 10,500 bytes make 10
            // blocks of 1,000 and leave 500. The first pair passes through here even with less
            // than a block held, so that the minimum is checked before any joining.
            const quarn_uint64 newBlocks = m_heldMemory / blockSize;
            Support::Impl::Trace(2, __func__, __FILE__, __LINE__,
                                 "memAvail: %llu, memBlockSize: %u, availBlocks: %llu, newBlocks: %llu",
                                 static_cast<unsigned long long>(m_heldMemory), blockSize,
                                 static_cast<unsigned long long>(m_availableBlocks),
                                 static_cast<unsigned long long>(newBlocks));
            if (m_availableBlocks + newBlocks < MIN_TOTAL_BLOCKS)
            {
                ThrowMemAllocError();
            }
            m_availableBlocks += newBlocks;
            m_heldMemory -= newBlocks * blockSize;
        }
        if (m_pendingPairs.empty())
        {
            return false;
        }
        // Pairs are taken from the front, while a split adds its pairs at the back, so the pairs
        // already waiting are joined before the new ones.
        m_currentPair = std::move(m_pendingPairs.front());
        m_pendingPairs.pop_front();
        Partition* left = m_currentPair.left.Get();
        Partition* right = m_currentPair.right.Get();
        QUARN_ASSERT(left || right);
        // Either side will do, as both were given the same level. PairPartitions counts on from
        // this value if the pair is split.
        m_currentLevel = GetLevel((nullptr != left) ? *left : *right);

        if ((nullptr == left) || (nullptr == right))
        {
            ++m_statistics.oneSidedPairs;
            // The side that exists becomes the master, and there is no slave row for it to match.
            // Such pairs are made only where the join kind keeps the rows of that side.
            m_leftIsMaster = (nullptr == right);
            Partition& present = m_leftIsMaster ? *left : *right;
            Support::AutoPtr<MasterPartitionState> master =
                Support::MakeAutoPtr<MasterPartitionState>(present, nullptr, 1, false);
            MasterUnit* masterUnit = master.Get();
            (m_leftIsMaster ? m_leftState : m_rightState) = std::move(master);
            CheckPairListLength(m_finishedPairs);
            // Moving the pair moves the pointers, not the partitions, so the master state's
            // reference to its partition stays good. The pair now waits in the finished list for a
            // replay or for Close.
            m_finishedPairs.push_back(std::move(m_currentPair));
            m_currentPair = PartitionPair();
            // A pair without a slave needs one block for reading; the others stay available.
            AssignBlocks(1, false);
            m_dummySlave = Support::MakeAutoPtr<DummySlaveUnit>();
            out_slave = m_dummySlave.Get();
            out_master = masterUnit;
            return true;
        }

        // With 20 blocks available, a side of up to 18 blocks fits, because two more are needed
        // beside it.
        const bool fitsLeft = GetRequiredBlocks(left) <= m_availableBlocks;
        const bool fitsRight = GetRequiredBlocks(right) <= m_availableBlocks;
        enum
        {
            PLAIN,
            SPLIT,
            FALLBACK
        } plan = PLAIN;
        bool slaveIsLeft = true;
        // If just one side fits, that one is built, whatever the sizes. If both fit, the one with
        // fewer blocks is, and the left one on a tie.
        if (fitsLeft || fitsRight)
        {
            // The smaller side is built: its table is the one probed, and the
            // larger side only streams past it.
            slaveIsLeft = fitsLeft && (!fitsRight || (left->GetBlockCount() <= right->GetBlockCount()));
        }
        else if (IsSizeUnknown(*left) && IsSizeUnknown(*right))
        {
            // The inputs themselves, before a row is read.
            plan = SPLIT;
            slaveIsLeft = ChooseInitialSlaveIsLeft();
        }
        else
        {
            // A side can only be the slave of a split if splitting it is worthwhile. If neither
            // side qualifies the fallback takes the pair, and if one does, it is the slave
            // whatever the join kind.
            const bool leftWorth = left->IsWorthRepartitioning();
            const bool rightWorth = right->IsWorthRepartitioning();
            plan = SPLIT;
            if (!leftWorth)
            {
                if (rightWorth)
                {
                    slaveIsLeft = false;
                }
                else
                {
                    plan = FALLBACK;
                }
            }
            else if (!rightWorth)
            {
                slaveIsLeft = true;
            }
            else if (ET_JOIN_RIGHT_OUTER == m_joinKind)
            {
                slaveIsLeft = true;
            }
            else if (left->GetBlockCount() < right->GetBlockCount())
            {
                slaveIsLeft = false;
            }
            else
            {
                // The left side has at least as many blocks here and becomes the slave, except in
                // a left outer join. An inner join with 50 blocks on the left and 30 on the right
                // takes the left side.
                slaveIsLeft = (ET_JOIN_LEFT_OUTER != m_joinKind);
            }
        }

        if (FALLBACK == plan)
        {
            ++m_statistics.fallBackPairs;
            Support::Impl::Trace(2, __func__, __FILE__, __LINE__,
                                 "Hash join fallback: left blocks %llu, right blocks %llu, availBlocks %llu, level %u",
                                 static_cast<unsigned long long>(left->GetBlockCount()),
                                 static_cast<unsigned long long>(right->GetBlockCount()),
                                 static_cast<unsigned long long>(m_availableBlocks), m_currentLevel);
            // CreateFallBack replaces the agent that an earlier fallback would still point at, so
            // that one has to go first.
            m_fallBack.Reset();
            m_fallBack = CreateFallBack(*left, *right);
            CheckPairListLength(m_finishedPairs);
            // The fallback reads the data sources of these partitions, which live on in the
            // finished list.
            m_finishedPairs.push_back(std::move(m_currentPair));
            m_currentPair = PartitionPair();
            JoinUnit* leftUnit = nullptr;
            JoinUnit* rightUnit = nullptr;
            if (!m_fallBack->LoadNextJoinUnit(leftUnit, rightUnit))
            {
                // Nothing to join in this pair: on to the next one.
                m_fallBack->Close();
                m_fallBack.Reset();
                // The nested call finds no states to collect, as the fallback made none, and so
                // goes straight to the next pending pair.
                return LoadMasterSlave(out_slave, out_master);
            }
            // The fallback hands out its units as left and right, while the caller wants slave and
            // master. Swapped means that the left one is the master, the same sense that
            // m_leftIsMaster has here.
            JoinUnit* slave = m_fallBack->IsSwapped() ? rightUnit : leftUnit;
            JoinUnit* master = m_fallBack->IsSwapped() ? leftUnit : rightUnit;
            out_slave = static_cast<SlaveUnit*>(slave);
            out_master = static_cast<MasterUnit*>(master);
            return true;
        }

        // Set before any blocks are booked, because the release of the states uses this flag to
        // tell whose blocks come back.
        m_leftIsMaster = !slaveIsLeft;
        Partition& slavePartition = slaveIsLeft ? *left : *right;
        Partition& masterPartition = slaveIsLeft ? *right : *left;
        Support::AutoPtr<Partition> slaveState;
        Support::AutoPtr<Partition> masterState;
        SlaveUnit* slaveUnit = nullptr;
        MasterUnit* masterUnit = nullptr;
        if (PLAIN == plan)
        {
            ++m_statistics.plainPairs;
            Support::AutoPtr<MasterPartitionState> master =
                Support::MakeAutoPtr<MasterPartitionState>(masterPartition, &slavePartition, 1, false);
            // The slave gets all blocks but the master's one. The share is worked out before
            // AssignBlocks below, which sets the available count to 0 and books the same two
            // numbers.
            Support::AutoPtr<SlavePartitionState> slave = Support::MakeAutoPtr<SlavePartitionState>(
                slavePartition, &masterPartition, m_hashColComparator.Get(), m_availableBlocks - 1, false);
            slave->SetPairedPartition(master.Get());
            slaveUnit = slave.Get();
            masterUnit = master.Get();
            slaveState = std::move(slave);
            masterState = std::move(master);
            CheckPairListLength(m_finishedPairs);
            // The partitions are read but not split, so the pair can be joined again later just as
            // it is.
            m_finishedPairs.push_back(std::move(m_currentPair));
            m_currentPair = PartitionPair();
            AssignBlocks(1, true);
        }
        else
        {
            ++m_statistics.repartitionedPairs;
            m_statistics.maxRepartitionLevel = std::max(m_statistics.maxRepartitionLevel, m_currentLevel + 1);
            // The blocks are shared out as one per bucket and one more for the master, and the
            // rest for the slave. With 102 blocks there are 16 buckets, so the master has 17 and
            // the slave 85.
            const quarn_uint32 buckets = CalculateNumHashBuckets(m_availableBlocks);
            // Tells the master whether the join must return its rows that have no match. This
            // depends on which side is the master: a left outer join needs it if the left side is,
            // a right outer join if the right side is.
            const bool preserveUnmatchedMaster = (ET_JOIN_FULL_OUTER == m_joinKind) ||
                                                 ((ET_JOIN_LEFT_OUTER == m_joinKind) && m_leftIsMaster) ||
                                                 ((ET_JOIN_RIGHT_OUTER == m_joinKind) && !m_leftIsMaster);
            // The slave splits while it is made: it must exist before the
            // master state, which follows its hasher.
            Support::AutoPtr<SlaveRepartitionState> slave = Support::MakeAutoPtr<SlaveRepartitionState>(
                slavePartition, &masterPartition, m_hashColComparator.Get(), m_availableBlocks - buckets - 1,
                m_keepPartitions, buckets, m_cancelFlag);
            Support::AutoPtr<MasterRepartitionState> master = Support::MakeAutoPtr<MasterRepartitionState>(
                masterPartition, slave.Get(), buckets + 1, buckets, m_cancelFlag, m_keepPartitions,
                preserveUnmatchedMaster);
            // The slave was made first and could not be given its partner then, so the link back
            // is set now.
            slave->SetPairedPartition(master.Get());
            slaveUnit = slave.Get();
            masterUnit = master.Get();
            slaveState = std::move(slave);
            masterState = std::move(master);
            // Books the same shares that the states were given. Unlike in the other plans the pair
            // stays in m_currentPair: Reset looks for it there to finish the split, and
            // ReleaseStates drops it once its rows live in the smaller partitions.
            AssignBlocks(buckets + 1, true);
        }
        // The states pass to the members, and the unit pointers taken above stay good, since the
        // objects themselves do not move.
        m_leftState = slaveIsLeft ? std::move(slaveState) : std::move(masterState);
        m_rightState = slaveIsLeft ? std::move(masterState) : std::move(slaveState);
        out_slave = slaveUnit;
        out_master = masterUnit;
        return true;
    }

    // Chooses the side to build when neither input's size in blocks is known. The estimate is rows
    // times row size: 1,000 rows of 200 bytes against 5,000 of 50 is 200,000 to 250,000, so the
    // left side is built.
    bool HybridHashJoinAlgorithm::ChooseInitialSlaveIsLeft()
    {
        // Inputs that know their row counts: the one of fewer bytes is built.
        quarn_uint64 leftRows = 0;
        quarn_uint64 rightRows = 0;
        if (m_leftInput->GetRowCount(leftRows) && m_rightInput->GetRowCount(rightRows))
        {
            // Multiplied as floating point, because the product of two 64-bit numbers could
            // overflow.
            const long double leftBytes = static_cast<long double>(leftRows) * m_property.leftRowSize;
            const long double rightBytes = static_cast<long double>(rightRows) * m_property.rightRowSize;
            // Equal estimates decide nothing and fall through to the rule by join kind, as do
            // inputs of which one cannot tell its row count.
            if (leftBytes != rightBytes)
            {
                return leftBytes < rightBytes;
            }
        }
        // Else the inner operand of the join: the right one, but for a right
        // outer join, whose inner operand is the left. Queries name the large
        // table first and join the smaller ones to it; the first pass builds
        // its side before a row of the other is read.
        return ET_JOIN_RIGHT_OUTER == m_joinKind;
    }

    // The walk of a pair: the fallback's while it runs.

    bool HybridHashJoinAlgorithm::IsSwapped() { return (nullptr != m_fallBack) ? m_fallBack->IsSwapped() : m_leftIsMaster; }

    // A match is noted by whichever algorithm made the current units. If it were noted in the base
    // class while the fallback runs, the fallback's own IsOuterRow would not learn of it.
    void HybridHashJoinAlgorithm::MatchCurrentRows()
    {
        if (nullptr != m_fallBack)
        {
            m_fallBack->MatchCurrentRows();
            return;
        }
        ETJoinAlgorithm::MatchCurrentRows();
    }

    // Has to ask the same algorithm that MatchCurrentRows told, or a matched row could be returned
    // again as an unmatched one.
    bool HybridHashJoinAlgorithm::IsOuterRow()
    {
        return (nullptr != m_fallBack) ? m_fallBack->IsOuterRow() : ETJoinAlgorithm::IsOuterRow();
    }

    // Units that came from the fallback are walked by the fallback. The walk and the loading thus
    // switch together, at the moment m_fallBack is set or dropped.
    bool HybridHashJoinAlgorithm::MoveToNextMasterRow()
    {
        return (nullptr != m_fallBack) ? m_fallBack->MoveToNextMasterRow() : ETJoinAlgorithm::MoveToNextMasterRow();
    }

    bool HybridHashJoinAlgorithm::MoveToNextSlaveRow()
    {
        return (nullptr != m_fallBack) ? m_fallBack->MoveToNextSlaveRow() : ETJoinAlgorithm::MoveToNextSlaveRow();
    }

    // Forwarded like the moves, so that the rewind acts on the slave unit that those moves have
    // been stepping through.
    void HybridHashJoinAlgorithm::RewindSlave()
    {
        if (nullptr != m_fallBack)
        {
            m_fallBack->RewindSlave();
            return;
        }
        ETJoinAlgorithm::RewindSlave();
    }
}
}
