// ETCorrelatedProbe: a correlated selection's rows found by the hash of its
// equality keys instead of a pass over the whole cached table.
#include "SQLEngine/ETree/Relational/ETCorrelatedProbe.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Rows filed between two looks at the cancel flag.
    constexpr quarn_uint64 PROBE_CANCEL_POLL_ROWS = 4096;

    /// Folds one key's hash into the row's.
    quarn_uint64 Combine(quarn_uint64 in_seed, quarn_uint64 in_hash)
    {
        // The result depends on the order of the keys, so (1, 2) and (2, 1) as a rule part ways.
        // Both sides go through m_keys in the same order, so equal keys still give equal hashes.
        // The arithmetic is unsigned and may wrap.
        return (in_seed ^ in_hash) * 0x9E3779B97F4A7C15ULL + (in_seed >> 29);
    }

    // The requests are reused for every row. Without this, a NULL mark, a length or an offset left
    // by the previous row could reach the next one.
    void Clear(ETDataRequest& io_request)
    {
        Support::SqlData* data = io_request.GetSqlData();
        data->SetNull(false);
        data->SetLength(0);
        io_request.SetOffset(0);
    }
}

    ETCorrelatedProbe::ETCorrelatedProbe(Support::AutoPtr<ETCachedTable> in_table,
                                         Support::AutoPtr<ETValueList> in_innerKeys,
                                         Support::AutoPtr<ETValueList> in_outerKeys,
                                         std::vector<Key> in_keys,
                                         Support::AutoPtr<ETBooleanExpr> in_filter,
                                         const std::atomic<bool>* in_cancelFlag,
                                         DSI::MemoryManager* in_memoryManager,
                                         DSI::IMemoryContext* in_memoryRequester) :
        m_table(std::move(in_table)),
        m_innerKeys(std::move(in_innerKeys)),
        m_outerKeys(std::move(in_outerKeys)),
        m_keys(std::move(in_keys)),
        m_filter(std::move(in_filter)),
        m_cancelFlag(in_cancelFlag),
        m_memoryManager(in_memoryManager),
        m_memoryRequester(in_memoryRequester),
        m_state(State::UNBUILT),
        m_bookmarkSize(0),
        m_probeStarted(false),
        m_probePasses(true),
        m_next(0),
        m_end(0),
        m_delivered(0)
    {
        // Inner key i, outer key i and m_keys[i] describe one equality, so the three lists must be
        // equally long. HashKeys indexes them side by side without checking again.
        if (m_table.IsNull() || m_innerKeys.IsNull() || m_outerKeys.IsNull() || m_keys.empty() ||
            (m_innerKeys->GetChildCount() != m_keys.size()) || (m_outerKeys->GetChildCount() != m_keys.size()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        for (Key& key : m_keys)
        {
            if (key.m_type.IsNull() || key.m_hasher.IsNull())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            // Each side gets its own buffer of the same key type. That puts both values in one
            // form before they are hashed, which equal hashes depend on. The type stays owned by
            // m_keys, which therefore must not change later.
            m_innerRequests.emplace_back(new ETDataRequest(key.m_type.Get(), false));
            m_outerRequests.emplace_back(new ETDataRequest(key.m_type.Get(), false));
        }
    }

    ETCorrelatedProbe::~ETCorrelatedProbe() = default;

    void ETCorrelatedProbe::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->DefaultVisit(this);
    }

    ETNode* ETCorrelatedProbe::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_table.Get();
    }

    quarn_wstring ETCorrelatedProbe::GetLogString() const { return quarn_wstring(u"ETCorrelatedProbe"); }

    void ETCorrelatedProbe::Open(const Context& in_context)
    {
        m_table->Open(Context::ForCursorType(in_context.GetCursorType()));
        m_innerKeys->Open();
        m_outerKeys->Open();
        if (!m_filter.IsNull())
        {
            m_filter->Open();
        }
        // Only the probe starts over. An index kept from an earlier run of a marked table remains
        // in use.
        m_probeStarted = false;
    }

    void ETCorrelatedProbe::Close()
    {
        m_probeStarted = false;
        if (!m_filter.IsNull())
        {
            m_filter->Close();
        }
        m_outerKeys->Close();
        m_innerKeys->Close();
        m_table->Close();
        if (!m_table->IsMarked())
        {
            // The table drops its rows at its Close: the next run reads and
            // files them again.
            DropIndex();
        }
    }

    bool ETCorrelatedProbe::IsOpen() const { return m_table->IsOpen(); }

    // To be called for each new outer row: the next DoMove then reads the outer keys again and
    // looks up their hash. The index itself stays, as it depends on the table's rows alone.
    void ETCorrelatedProbe::Reset()
    {
        m_probeStarted = false;
        m_table->Reset();
        m_innerKeys->Reset();
        m_outerKeys->Reset();
    }

    void ETCorrelatedProbe::DropIndex()
    {
        // Swapping with an empty vector gives the storage back, where clear() would keep the
        // capacity. The bytes should really be gone when their reservation is released below.
        std::vector<Entry>().swap(m_entries);
        std::vector<quarn_uint8>().swap(m_bookmarks);
        if ((nullptr != m_memoryManager) && (nullptr != m_memoryRequester))
        {
            m_memory.Release();
        }
        // This also lifts an earlier PASS_THROUGH, so the next run tries to build the index
        // afresh.
        m_state = State::UNBUILT;
    }

    // Hashes the current values of one side's keys. False means that a key is NULL and the row
    // can't match. If io_whole comes back false, a value didn't fit its buffer and out_hash is not
    // set, so callers must test io_whole before they use the result.
    bool ETCorrelatedProbe::HashKeys(ETValueList& in_list, std::vector<Support::AutoPtr<ETDataRequest>>& io_requests,
                                     quarn_uint64& out_hash, bool& io_whole)
    {
        quarn_uint64 hash = 0;
        for (size_t i = 0; i < m_keys.size(); ++i)
        {
            ETDataRequest& request = *io_requests[i];
            Clear(request);
            if (in_list.RetrieveData(i, request))
            {
                // More of the value remains than the buffer holds: a hash of
                // a part could part equal values.
                io_whole = false;
                return true;
            }
            const Support::SqlData* data = request.GetSqlData();
            if (data->IsNull())
            {
                // One NULL key is enough: with (5, NULL) the conjunction of equalities can't be
                // TRUE, and the remaining keys needn't be read.
                return false;
            }
            hash = Combine(hash, m_keys[i].m_hasher->Hash(data->GetBuffer(), data->GetLength()));
        }
        out_hash = hash;
        return true;
    }

    // Reads the table once and files each row that passes the filter and has no NULL key under its
    // hash, along with its bookmark. If that can't be done for some reason, the state becomes
    // PASS_THROUGH and the table is rewound, so that DoMove can hand out every row.
    void ETCorrelatedProbe::Build()
    {
        QUARN_ASSERT(State::UNBUILT == m_state);
        if (!m_table->IsCaching() || m_table->IsCountOnly())
        {
            // The rows are the data store's, found again by its own
            // bookmarks: the pass over every row stays.
            m_state = State::PASS_THROUGH;
            return;
        }
        // Asking for the size, and later for bookmarks, also leaves the notes that
        // ETCachedTable::TryDisableCaching checks. They keep the table from changing its kind of
        // bookmark while the index holds saved ones.
        m_bookmarkSize = m_table->GetBookmarkSize();
        const bool charged = (nullptr != m_memoryManager) && (nullptr != m_memoryRequester);
        if (charged)
        {
            m_memory.Attach(m_memoryManager, m_memoryRequester);
        }
        m_table->Reset();
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        // The index grows in locals and reaches the members only when complete, so a pass that
        // stops early leaves no half-filled index.
        std::vector<Entry> entries;
        std::vector<quarn_uint8> bookmarks;
        quarn_uint64 rows = 0;
        while (m_table->Move(next))
        {
            if ((nullptr != m_cancelFlag) && (0 == (++rows % PROBE_CANCEL_POLL_ROWS)))
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            quarn_uint64 hash = 0;
            bool whole = true;
            bool hasKey = false;
            try
            {
                // The filter runs first, so the keys of a row it rejects are not evaluated and
                // can't fail.
                hasKey = (m_filter.IsNull() || m_filter->IsTrue()) &&
                         HashKeys(*m_innerKeys, m_innerRequests, hash, whole);
            }
            catch (const Support::ErrorException&)
            {
                // With a cancel pending, the exception is passed on instead of being taken for a
                // bad value.
                if ((nullptr != m_cancelFlag) && m_cancelFlag->load())
                {
                    throw;
                }
                // A key whose conversion (or a filter that) fails on a row
                // the condition might never have reached: the pass decides,
                // as before.
                whole = false;
            }
            if (!whole)
            {
                m_state = State::PASS_THROUGH;
                m_table->Reset();
                return;
            }
            if (!hasKey)
            {
                continue;
            }
            const size_t at = bookmarks.size();
            // Entry numbers are 32 bits wide. More rows than they can count can't be filed, so the
            // table is passed over row by row.
            if (entries.size() >= std::numeric_limits<quarn_uint32>::max())
            {
                m_state = State::PASS_THROUGH;
                m_table->Reset();
                return;
            }
            // Entry n keeps its bookmark at byte n * m_bookmarkSize. The number counts filed rows,
            // not table rows: if table row 1 has a NULL key, row 2 becomes entry 1, and with
            // 4-byte bookmarks it uses bytes 4 to 7.
            bookmarks.resize(at + m_bookmarkSize);
            m_table->GetBookmark(bookmarks.data() + at);
            entries.push_back(Entry{hash, static_cast<quarn_uint32>(entries.size())});
            // The amount is the total for both vectors by capacity, that is, what they occupy and
            // not just what they use.
            if (charged && !m_memory.Reserve((entries.capacity() * sizeof(Entry)) + bookmarks.capacity()))
            {
                // Over the budget: the rows stay in the table's cache and
                // are passed over for every outer row, as before.
                m_memory.Release();
                m_state = State::PASS_THROUGH;
                m_table->Reset();
                return;
            }
        }
        // Lookup needs the entries in hash order. The sort is stable, so rows with equal hashes
        // come out in table order, as a plain pass would give them.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& in_a, const Entry& in_b) { return in_a.m_hash < in_b.m_hash; });
        m_entries = std::move(entries);
        m_bookmarks = std::move(bookmarks);
        m_state = State::INDEXED;
        // The build left the table at its end; a probe that falls back to the plain pass has to
        // start at the first row.
        m_table->Reset();
    }

    // Runs once per outer row, at its first DoMove, and settles how the rows are found: by a range
    // of entries or by a pass over the table. The index is built on the first probe, so a probe
    // that is never moved costs no pass.
    void ETCorrelatedProbe::StartProbe()
    {
        m_probeStarted = true;
        m_probePasses = false;
        m_next = 0;
        m_end = 0;
        if (State::UNBUILT == m_state)
        {
            Build();
        }
        // No index could be built, so all rows go to the caller, whose own condition has to choose
        // among them.
        if (State::INDEXED != m_state)
        {
            m_probePasses = true;
            return;
        }
        quarn_uint64 hash = 0;
        bool whole = true;
        bool hasKey = false;
        try
        {
            hasKey = HashKeys(*m_outerKeys, m_outerRequests, hash, whole);
        }
        catch (const Support::ErrorException&)
        {
            if ((nullptr != m_cancelFlag) && m_cancelFlag->load())
            {
                throw;
            }
            // The comparison meets the same failure on the first row it
            // compares, if any: the pass gives it that chance.
            whole = false;
        }
        if (!whole)
        {
            m_probePasses = true;
            return;
        }
        if (!hasKey)
        {
            // An equality with NULL is never TRUE: no row passes.
            return;
        }
        // Finds the run of entries with this hash. For sorted hashes 3, 7, 7, 9 and a probe for 7,
        // m_next is 1 and m_end is 3; for 8 both are 3 and no row comes. Only hashes are compared,
        // so a row with other keys but the same hash is delivered too: the equality still has to
        // be checked above.
        const auto range = std::equal_range(m_entries.begin(), m_entries.end(), Entry{hash, 0},
                                            [](const Entry& in_a, const Entry& in_b) { return in_a.m_hash < in_b.m_hash; });
        m_next = static_cast<size_t>(range.first - m_entries.begin());
        m_end = static_cast<size_t>(range.second - m_entries.begin());
    }

    bool ETCorrelatedProbe::DoMove(const ETMoveRequest& in_request)
    {
        if (!m_probeStarted)
        {
            StartProbe();
        }
        if (m_probePasses)
        {
            return m_table->Move(in_request);
        }
        // Covers the end of the run as well as an outer row with a NULL key, for which both
        // positions stayed at 0.
        if (m_next >= m_end)
        {
            return false;
        }
        // Each call takes the next entry of the run; the direction and offset in the request
        // matter only for the plain pass above.
        const Entry& entry = m_entries[m_next++];
        // The entry number is widened first, so that the byte offset doesn't wrap at 32 bits in a
        // large index.
        m_table->GotoBookmark(m_bookmarks.data() + (static_cast<size_t>(entry.m_row) * m_bookmarkSize));
        // What caches a value of the table's row learns that the row changed.
        m_table->NotifyCacheInvalidationListeners();
        ++m_delivered;
        return true;
    }

    quarn_uint16 ETCorrelatedProbe::GetColumnCount() const { return m_table->GetColumnCount(); }

    bool ETCorrelatedProbe::GetRowCount(quarn_uint64& out_rowCount)
    {
        (void)out_rowCount;
        // No count is offered, since the number of rows depends on the current outer row; the
        // output is left untouched.
        return false;
    }

    DSI::IColumn* ETCorrelatedProbe::GetColumn(quarn_uint16 in_column) { return m_table->GetColumn(in_column); }

    DSI::IColumns* ETCorrelatedProbe::GetColumns() { return m_table->GetColumns(); }

    bool ETCorrelatedProbe::GetDataNeeded(quarn_uint16 in_column) { return m_table->GetDataNeeded(in_column); }

    bool ETCorrelatedProbe::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_table->RetrieveData(in_column, io_request);
    }

    bool ETCorrelatedProbe::MarkCell(quarn_uint16 in_column) { return m_table->MarkCell(in_column); }

    quarn_uint16 ETCorrelatedProbe::GetBookmarkSize() const { return m_table->GetBookmarkSize(); }

    void ETCorrelatedProbe::GetBookmark(quarn_uint8* out_bookmark) { m_table->GetBookmark(out_bookmark); }

    // Moves the table only. The place in the run of entries stays, so the next DoMove of an
    // indexed probe goes on from there and not from the bookmark.
    void ETCorrelatedProbe::GotoBookmark(const quarn_uint8* in_bookmark) { m_table->GotoBookmark(in_bookmark); }
}
}
