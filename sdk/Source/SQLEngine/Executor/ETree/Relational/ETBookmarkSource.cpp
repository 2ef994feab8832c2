// The bookmark sources: the index source, the cache and its sorted form, and
// the intersection of two sorted sources.
#include "SQLEngine/ETree/Relational/ETBookmarkSource.h"

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/TemporaryTable/LongDataCache.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/ETree/IBookmarkComparator.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/TemporaryTable/ETMergeSort.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Bookmarks are appended into blocks of about this many bytes.
    constexpr quarn_uint64 CACHE_BLOCK_SIZE_HINT = 0x10000;
    constexpr quarn_uint32 CACHE_MAX_CACHED_LOB_SIZE = 256;
    constexpr size_t CACHE_MIN_BLOCKS = 3;
    /// Blocks the cache and the merge sort may keep resident.
    constexpr quarn_uint64 CACHE_BLOCK_COUNT = 256;
    // Equal to CACHE_BLOCK_COUNT, in the type the merge sort takes. Both limits apply to blocks of
    // the same swap manager, so change them together.
    constexpr quarn_uint32 SORT_MAX_BLOCKS = 256;

    // A null context gives a null flag instead of an exception, unlike MemoryContextOf below. What
    // comes back is a pointer to the live atomic and not its value, so a cancel raised during a
    // long sort can still be seen.
    const std::atomic<bool>* CancelFlagOf(DSIExtExecutorContext* in_context)
    {
        return (nullptr == in_context) ? nullptr : in_context->GetCancelFlag();
    }

    /// The cache counts its blocks against the statement's memory context.
    DSI::IMemoryContext* MemoryContextOf(DSIExtExecutorContext* in_context)
    {
        // A bookmark cache can't be built without a context: its constructor comes through here
        // and throws, even though the cancel flag alone could be missing.
        if (nullptr == in_context)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return in_context->GetMemoryContext();
    }
}

    // ---------------------------------------------------------------- ETBookmarkSource

    IBookmarkComparator* ETBookmarkSource::GetBookmarkComparatorHelper(ETBookmarkSource* in_source)
    {
        // The derived constructors call this from their initializer lists, where the base class
        // needs the comparator before a constructor body can check anything. The null check
        // therefore has to sit here, ahead of the first use of the source.
        if (nullptr == in_source)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return in_source->GetBookmarkComparator();
    }

    // Same role for a source built on an index: the comparator belongs to the DSIExtIndex behind
    // the ETIndex node, and a null node is refused before it is read.
    IBookmarkComparator* ETBookmarkSource::GetBookmarkComparatorHelper(ETIndex* in_index)
    {
        if (nullptr == in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return in_index->GetIndex()->GetBookmarkComparator();
    }

    // ---------------------------------------------------------------- ETIndexBookmarkSource

    ETIndexBookmarkSource::ETIndexBookmarkSource(Support::AutoPtr<ETIndex> in_index,
                                                 Support::AutoPtr<ETScreeningPredicate> in_predicate, bool in_flag) :
        ETBookmarkSource(GetBookmarkComparatorHelper(in_index.Get())),
        m_index(std::move(in_index)),
        m_flag(in_flag),
        m_predicate(std::move(in_predicate))
    {
        // The argument has been moved from by now, so the member is read. An index without
        // metadata is treated like one that can't give table bookmarks, since MoveNext depends on
        // GetTableBookmark.
        DSIExtIndexMetadata* metadata = m_index->GetIndex()->GetMetadata();
        if ((nullptr == metadata) || !metadata->CanProduceTableBookmarks())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETIndexBookmarkSource::~ETIndexBookmarkSource()
    {
        // The predicate first: its condition may read the index.
        m_predicate.Reset();
        m_index.Reset();
    }

    void ETIndexBookmarkSource::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitIndexBookmarkSource(this);
    }

    // Must agree with GetChild: the condition counts as a child only when there is a predicate.
    quarn_size_t ETIndexBookmarkSource::GetChildCount() const { return m_predicate ? 2 : 1; }

    ETNode* ETIndexBookmarkSource::GetChild(quarn_size_t in_index) const
    {
        if (0 == in_index)
        {
            QUARN_ASSERT(m_index);
            return m_index.Get();
        }
        // The child handed out is the Boolean expression inside the predicate, not the screening
        // predicate that wraps it. Without a predicate, index 1 falls through to the exception.
        if ((1 == in_index) && m_predicate)
        {
            return m_predicate->GetBooleanExpr();
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // Opens the index and then the condition that is evaluated on its rows. No bookmark is current
    // yet: MoveNext has to succeed before GetBookmark has anything to give.
    void ETIndexBookmarkSource::Open()
    {
        QUARN_ASSERT(m_index);
        m_index->Open(ETRelationalExpr::Context::ForCursorType(0));
        if (m_predicate)
        {
            m_predicate->GetBooleanExpr()->Open();
        }
    }

    void ETIndexBookmarkSource::Close()
    {
        QUARN_ASSERT(m_index);
        m_index->Close();
        if (m_predicate)
        {
            m_predicate->GetBooleanExpr()->Close();
        }
        // The pointer came from the index that was just closed, so it must not stay visible to a
        // caller.
        m_currentBookmark = nullptr;
    }

    // Both answers are needed: the metadata says whether the index is able to sort, the index says
    // whether it does so as now set up. ETBookmarkSourceSetOperation merges a source that answers
    // true without sorting it, so a wrong true would make it lose matches.
    bool ETIndexBookmarkSource::IsSorted()
    {
        QUARN_ASSERT(m_index);
        DSIExtIndex* index = m_index->GetIndex();
        return index->GetMetadata()->CanProduceSortedBookmarks() && index->ProducesSortedBookmarks();
    }

    // Steps the index until a row passes the predicate, or the index ends. If the first of three
    // rows fails the condition, the first call steps twice and stops on the second row. Without a
    // predicate each call is a single step.
    bool ETIndexBookmarkSource::MoveNext()
    {
        QUARN_ASSERT(m_index);
        do
        {
            if (!m_index->MoveToNextRow())
            {
                m_currentBookmark = nullptr;
                return false;
            }
        } while (m_predicate && !m_predicate->Evaluate());
        // Read only after the predicate has accepted the row, so the bookmark of a skipped row is
        // never current.
        m_currentBookmark = m_index->GetIndex()->GetTableBookmark();
        return true;
    }

    // The result tells the caller whether the next pass may give other bookmarks than the last
    // one. ETCachedBookmarkSource refills its rows only on true, so a change that goes unreported
    // would leave stale bookmarks in the cache.
    bool ETIndexBookmarkSource::Reset()
    {
        QUARN_ASSERT(m_index);
        bool changed = m_index->SeekAndReset();
        if (m_predicate)
        {
            m_predicate->GetBooleanExpr()->Reset();
            // The predicate can change the result even when the index seek did not, so it is
            // checked in either case. The mark is cleared once reported: left set, it would force
            // a refill at every later Reset.
            if (m_predicate->IsInvalid())
            {
                m_predicate->SetInvalid(false);
                changed = true;
            }
        }
        m_currentBookmark = nullptr;
        return changed;
    }

    // ---------------------------------------------------------------- ETCachedBookmarkSource

    ETCachedBookmarkSource::ETCachedBookmarkSource(DSIExtExecutorContext* in_context,
                                                   Support::AutoPtr<ETBookmarkSource> in_source, bool in_compress) :
        ETBookmarkSource(GetBookmarkComparatorHelper(in_source.Get())),
        m_uncachedBookmarkSource(std::move(in_source))
    {
        // The length is fixed for the life of the cache: it sets the width of the column below and
        // the number of bytes written for each row.
        m_bookmarkLength = GetBookmarkComparator()->GetBookmarkLength();

        // The cache's rows have a single binary column, exactly one bookmark wide. The type and
        // the column metadata both carry that length and must agree.
        Support::AutoPtr<Support::SqlTypeMetadata> type(
            DSI::LongDataCache::GetTypeFactory(nullptr)->CreateNewSqlTypeMetadata(SQL_BINARY, false));
        type->SetLengthOrIntervalPrecision(m_bookmarkLength);
        Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
        metadata->m_columnLength = m_bookmarkLength;
        m_columns = Support::MakeAutoPtr<DSI::DSIResultSetColumns>(true);
        m_columns->AddColumn(
            Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));

        Support::AutoPtr<DSI::ISwapAssistant> assistant(
            new ETMSSwapAssistant(ETMSSwapAssistant::GetBlockLimit(CACHE_BLOCK_COUNT)));
        // The swap manager gets a bare pointer to the column list, which this object goes on
        // owning. The list therefore has to exist before this line and outlive the manager.
        m_swapManager.Reset(new DSI::SwapManager(MemoryContextOf(in_context), CACHE_BLOCK_SIZE_HINT, m_columns.Get(),
                                                 nullptr, CACHE_MAX_CACHED_LOB_SIZE, CACHE_MIN_BLOCKS,
                                                 std::move(assistant), in_compress));
    }

    ETCachedBookmarkSource::~ETCachedBookmarkSource()
    {
        // A block taken for reading is given back while its manager still exists. The source may
        // be destroyed without a Close, so this can't be left to Close alone.
        if ((nullptr != m_readBlock) && !m_swapManager.IsNull())
        {
            m_swapManager->FinishRetrieving(m_readBlock);
            m_readBlock = nullptr;
        }
        // The swap manager reads the column list: it goes first.
        m_swapManager.Reset();
        m_columns.Reset();
        m_uncachedBookmarkSource.Reset();
    }

    void ETCachedBookmarkSource::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitCachedBookmarkSource(this);
    }

    ETNode* ETCachedBookmarkSource::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(m_uncachedBookmarkSource);
        return m_uncachedBookmarkSource.Get();
    }

    // The whole source is read here, not row by row later. The cost of the pass falls on Open, and
    // MoveNext then works on cached rows alone.
    void ETCachedBookmarkSource::Open()
    {
        QUARN_ASSERT(m_uncachedBookmarkSource);
        m_uncachedBookmarkSource->Open();
        RetrieveAndCache();
    }

    void ETCachedBookmarkSource::Close()
    {
        QUARN_ASSERT(m_uncachedBookmarkSource);
        m_uncachedBookmarkSource->Close();
        // The block goes back before the manager drops its rows, the same order that
        // RetrieveAndCache keeps.
        if (nullptr != m_readBlock)
        {
            m_swapManager->FinishRetrieving(m_readBlock);
            m_readBlock = nullptr;
        }
        m_swapManager->Reset();
        m_currentBookmark = nullptr;
        // Makes the next pass start at row 0, because Open itself doesn't touch the position.
        m_isBeforeFirst = true;
    }

    // Rows are appended in the order the source gives them, so the cache is sorted exactly when
    // its source is.
    bool ETCachedBookmarkSource::IsSorted()
    {
        QUARN_ASSERT(m_uncachedBookmarkSource);
        return m_uncachedBookmarkSource->IsSorted();
    }

    bool ETCachedBookmarkSource::GetBookmarkSourceFlag()
    {
        QUARN_ASSERT(m_uncachedBookmarkSource);
        return m_uncachedBookmarkSource->GetBookmarkSourceFlag();
    }

    quarn_uint64 ETCachedBookmarkSource::GetCachedCount() const
    {
        QUARN_ASSERT(!m_swapManager.IsNull());
        return m_swapManager->GetRowCount();
    }

    // Drops what is cached and drains the source again, so that row n of the cache is the n-th
    // bookmark of the pass. An empty source leaves a row count of 0, and the first MoveNext
    // returns false. The read position is left alone: Reset sets it after the refill.
    void ETCachedBookmarkSource::RetrieveAndCache()
    {
        QUARN_ASSERT(!m_swapManager.IsNull());
        QUARN_ASSERT(m_uncachedBookmarkSource);
        if (nullptr != m_readBlock)
        {
            // A refill drops every row: the block held for reading goes back first.
            m_swapManager->FinishRetrieving(m_readBlock);
        }
        m_swapManager->Reset();
        m_readBlock = nullptr;
        while (m_uncachedBookmarkSource->MoveNext())
        {
            const quarn_uint8* bookmark = m_uncachedBookmarkSource->GetBookmark();
            DSI::RowBlock* block = m_swapManager->AppendRow();
            // The bytes go into the block before the loop moves the source on, since the pointer
            // is only known to fit the source's current row.
            block->WriteData(m_bookmarkColumn, bookmark, m_bookmarkLength);
        }
        // Ends the appending phase; reading and sorting both come after it.
        m_swapManager->FinishAppending();
    }

    // Walks the cached rows by number. With two rows cached, the calls use rows 0 and 1, and the
    // third finds 2 >= 2 and returns false.
    bool ETCachedBookmarkSource::MoveNext()
    {
        if (m_isBeforeFirst)
        {
            m_currentRow = 0;
            m_isBeforeFirst = false;
        }
        else
        {
            ++m_currentRow;
        }
        if (static_cast<quarn_uint64>(m_currentRow) >= m_swapManager->GetRowCount())
        {
            m_currentBookmark = nullptr;
            return false;
        }
        // Swaps the held block for the one with this row when needed; on the first call there is
        // no held block yet. The current bookmark points into that block, so it is good only until
        // the next move, Reset or Close.
        m_swapManager->MoveToRow(m_readBlock, m_currentRow, true);
        quarn_uint32 length = 0;
        m_currentBookmark = m_readBlock->GetCellBuffer(m_bookmarkColumn, m_currentRow, length);
        return true;
    }

    // Rewinds the source and refills only if it reports a change. Otherwise the cached rows are
    // read once more from row 0, which saves another pass over the source.
    bool ETCachedBookmarkSource::Reset()
    {
        QUARN_ASSERT(!m_swapManager.IsNull());
        QUARN_ASSERT(m_uncachedBookmarkSource);
        // Given back in both cases: a refill would drop the block's rows, and a plain rewind
        // starts again at row 0.
        if (nullptr != m_readBlock)
        {
            m_swapManager->FinishRetrieving(m_readBlock);
            m_readBlock = nullptr;
        }
        const bool changed = m_uncachedBookmarkSource->Reset();
        if (changed)
        {
            RetrieveAndCache();
        }
        m_isBeforeFirst = true;
        m_currentBookmark = nullptr;
        return changed;
    }

    // ---------------------------------------------------------------- ETSortedBookmarkSource

    ETSortedBookmarkSource::ETSortedBookmarkSource(DSIExtExecutorContext* in_context,
                                                   Support::AutoPtr<ETBookmarkSource> in_source, bool in_compress) :
        ETCachedBookmarkSource(in_context, std::move(in_source), in_compress), m_executorContext(in_context)
    {
        // The caller decides whether a sort is needed, as ETBookmarkSourceSetOperation does with
        // IsSorted. A source that is already in order doesn't belong here.
        QUARN_ASSERT(!m_uncachedBookmarkSource->IsSorted() && "!m_uncachedBookmarkSource->IsSorted()");
        // The sort key uses the comparator taken from the source, the one a set operation gets for
        // this side too. Sorting by another order would break the merge.
        m_keySet = Support::MakeAutoPtr<ETKeySet>(GetBookmarkComparator(), m_bookmarkColumn);
    }

    ETSortedBookmarkSource::~ETSortedBookmarkSource() = default;

    void ETSortedBookmarkSource::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSortedBookmarkSource(this);
    }

    // The base fills the cache in source order, then the rows are put in order before the first
    // MoveNext can read them.
    void ETSortedBookmarkSource::Open()
    {
        ETCachedBookmarkSource::Open();
        Sort();
    }

    bool ETSortedBookmarkSource::Reset()
    {
        const bool changed = ETCachedBookmarkSource::Reset();
        // A changed source means the base has just refilled the cache in source order, so it has
        // to be sorted again. Unchanged rows are still sorted from the last time.
        if (changed)
        {
            Sort();
        }
        return changed;
    }

    // Both callers get here straight after RetrieveAndCache, which leaves no block held for
    // reading. Keep it so: a held block and the bookmark pointer into it would not fit rows that
    // have been rearranged.
    void ETSortedBookmarkSource::Sort()
    {
        QUARN_ASSERT(!m_swapManager.IsNull());
        ETRowComparator comparator(m_keySet.Get());
        ETMergeSort sort(SORT_MAX_BLOCKS, comparator);
        // The log line is a diagnostic only. An exception while it is put together is traced and
        // swallowed, so that it can't stop the sort.
        try
        {
            QUARN_LOG_DEBUG(DSI::DSIDriverSingleton::GetDriverLog(), "Quarn::SQLEngine", "ETSortedBookmarkSource",
                            "Sort", "Block count %llu, Owned block count %llu, Min block count %zu",
                            static_cast<unsigned long long>(m_swapManager->GetBlockCount()),
                            static_cast<unsigned long long>(m_swapManager->GetOwnedBlockCount()),
                            m_swapManager->GetMinBlocks());
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", "ETSortedBookmarkSource::Sort");
        }
        sort.Sort(m_swapManager, CancelFlagOf(m_executorContext));
    }

    // ---------------------------------------------------------------- ETBookmarkSourceSetOperation

    ETBookmarkSourceSetOperation::ETBookmarkSourceSetOperation(Support::AutoPtr<ETBookmarkSource> in_first,
                                                               Support::AutoPtr<ETBookmarkSource> in_second,
                                                               DSIExtExecutorContext* in_context, bool in_compress) :
        ETBookmarkSource(GetBookmarkComparatorHelper(in_first.Get()))
    {
        // Only the second source is checked here; a null first source was refused by
        // GetBookmarkComparatorHelper in the initializer list.
        if (!in_second)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        IBookmarkComparator* firstComparator = in_first->GetBookmarkComparator();
        IBookmarkComparator* secondComparator = in_second->GetBookmarkComparator();
        QUARN_ASSERT(firstComparator && "firstComparator");
        QUARN_ASSERT(secondComparator && "secondComparator");
        // One comparator is used for bookmarks of both sides, so their lengths must match. A side
        // with 4-byte bookmarks and one with 8-byte bookmarks can't be combined.
        if (firstComparator->GetBookmarkLength() != secondComparator->GetBookmarkLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // A sorted source is taken as it is and read row by row. An unsorted one is wrapped, which
        // means that its Open reads, caches and sorts the entire source before the merge sees a
        // bookmark.
        m_firstSource = in_first->IsSorted()
                            ? std::move(in_first)
                            : Support::MakeAutoPtr<ETSortedBookmarkSource>(in_context, std::move(in_first), in_compress);
        m_secondSource = in_second->IsSorted()
                             ? std::move(in_second)
                             : Support::MakeAutoPtr<ETSortedBookmarkSource>(in_context, std::move(in_second), in_compress);
    }

    ETBookmarkSourceSetOperation::~ETBookmarkSourceSetOperation()
    {
        m_secondSource.Reset();
        m_firstSource.Reset();
    }

    ETNode* ETBookmarkSourceSetOperation::GetChild(quarn_size_t in_index) const
    {
        if (0 == in_index)
        {
            QUARN_ASSERT(m_firstSource);
            return m_firstSource.Get();
        }
        if (1 == in_index)
        {
            QUARN_ASSERT(m_secondSource);
            return m_secondSource.Get();
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // Opens each side and fetches its first bookmark, so the merge starts with one candidate
    // waiting on both sides. Side 2 stands for none returned, which tells the first MoveNext not
    // to step past these candidates.
    void ETBookmarkSourceSetOperation::Open()
    {
        QUARN_ASSERT(m_firstSource);
        QUARN_ASSERT(m_secondSource);
        m_firstSource->Open();
        MoveFirstSource();
        m_secondSource->Open();
        MoveSecondSource();
        m_currentBookmark = nullptr;
        m_returnedSide = 2;
    }

    void ETBookmarkSourceSetOperation::Close()
    {
        QUARN_ASSERT(m_firstSource);
        QUARN_ASSERT(m_secondSource);
        m_firstSource->Close();
        m_secondSource->Close();
        m_firstHasBookmark = false;
        m_secondHasBookmark = false;
        m_currentBookmark = nullptr;
        m_returnedSide = 2;
    }

    bool ETBookmarkSourceSetOperation::Reset()
    {
        QUARN_ASSERT(m_firstSource);
        QUARN_ASSERT(m_secondSource);
        // Both results are stored before they are combined. With the calls written inside the ||
        // expression, a change on the first side would skip the second, which would then not be
        // rewound.
        const bool firstChanged = m_firstSource->Reset();
        MoveFirstSource();
        const bool secondChanged = m_secondSource->Reset();
        MoveSecondSource();
        m_currentBookmark = nullptr;
        m_returnedSide = 2;
        return firstChanged || secondChanged;
    }

    // Records which side the current bookmark comes from: 0 for the first source, 1 for the
    // second, 2 for none. The pointer still belongs to that source and holds until the source
    // moves. Any other number throws before the recorded side changes.
    void ETBookmarkSourceSetOperation::SetReturnedBookmark(quarn_int32 in_side)
    {
        switch (in_side)
        {
            case 0:
                m_currentBookmark = m_firstSource->GetBookmark();
                break;
            case 1:
                m_currentBookmark = m_secondSource->GetBookmark();
                break;
            case 2:
                m_currentBookmark = nullptr;
                break;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
        m_returnedSide = in_side;
    }

    void ETBookmarkSourceSetOperation::MoveFirstSource()
    {
        QUARN_ASSERT(m_firstSource && "!m_firstSource.IsNull()");
        // The flag is the merge's only record of whether this side has a candidate. Its bookmark
        // may be compared only while the flag is true.
        m_firstHasBookmark = m_firstSource->MoveNext();
    }

    void ETBookmarkSourceSetOperation::MoveSecondSource()
    {
        QUARN_ASSERT(m_secondSource && "!m_secondSource.IsNull()");
        m_secondHasBookmark = m_secondSource->MoveNext();
    }

    // ---------------------------------------------------------------- ETBookmarkSourceIntersection

    ETBookmarkSourceIntersection::ETBookmarkSourceIntersection(Support::AutoPtr<ETBookmarkSource> in_first,
                                                               Support::AutoPtr<ETBookmarkSource> in_second,
                                                               DSIExtExecutorContext* in_context, bool in_compress) :
        ETBookmarkSourceSetOperation(std::move(in_first), std::move(in_second), in_context, in_compress)
    {
    }

    ETBookmarkSourceIntersection::~ETBookmarkSourceIntersection() = default;

    void ETBookmarkSourceIntersection::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitBookmarkSourceIntersection(this);
    }

    // Merges two sorted sources and returns the bookmarks found in both. With 2, 5, 9 and 5, 7, 9
    // it steps over 2, returns 5, moves both sides, steps over 7 and returns 9. A bookmark
    // repeated on both sides is returned once per pair, so 5, 5 against 5 gives a single 5.
    bool ETBookmarkSourceIntersection::MoveNext()
    {
        // The step past a match waits until the next call, because the bookmark that was returned
        // still points into the first source. Moving at once could pull it away from the caller.
        if (2 != m_returnedSide)
        {
            // The pair just returned is used up on both sides.
            MoveFirstSource();
            MoveSecondSource();
        }
        IBookmarkComparator* comparator = GetBookmarkComparator();
        // Once either side has run out, nothing left on the other can match, so the rest is not
        // read.
        while (m_firstHasBookmark && m_secondHasBookmark)
        {
            const quarn_int32 order =
                comparator->Compare(m_firstSource->GetBookmark(), 0, m_secondSource->GetBookmark(), 0);
            // The smaller bookmark can't appear later on the other side, since both are in
            // ascending order. Only the side that holds it moves.
            if (order < 0)
            {
                MoveFirstSource();
            }
            else if (order > 0)
            {
                MoveSecondSource();
            }
            else
            {
                SetReturnedBookmark(0);
                return true;
            }
        }
        // Side 2 also makes a call after the end harmless: neither source is stepped again, the
        // loop is skipped and the answer is false once more.
        SetReturnedBookmark(2);
        return false;
    }
}
}
