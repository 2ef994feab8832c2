// ETCorrelatedProbe: the rows of a cached table that can satisfy the
// equalities tying a correlated sub-query to its enclosing query.
//
// A correlated sub-query is read again for every outer row. Where its
// selection over a cached table holds conjuncts "inner key = outer value",
// this node stands between the selection and the table: on the first read it
// passes over the table once and files every row under the hash of its inner
// keys (a row with a NULL key is filed nowhere, as an equality with NULL is
// never TRUE); on each later reset it hashes the outer values and delivers
// only the rows filed under that hash. The selection above still evaluates
// its whole condition, the equalities included, on every row delivered, so
// the sub-query answers exactly what the pass over the whole table would:
// the node only leaves out rows that cannot pass. Aggregates, TOP, DISTINCT
// and the NULL rules of IN and NOT IN above the selection see the same rows.
//
// Both key lists are in the type each equality compares in, with a hasher
// of that type (equal values hash equal). Where a key cannot be read whole
// (a value longer than its buffer) or its conversion fails, the node keeps
// the pass over every row: for the whole statement when it happens while
// filing, for the one outer row when it happens to an outer value. The
// filed rows' bytes are charged to the memory manager; when it refuses
// them the pass over every row stays as well.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "SQLEngine/ETree/Boolean/ETInLookup.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/Hashing/IHasher.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETBooleanExpr;
    class ETCachedTable;
    class ETDataRequest;
    class ETValueList;

    class ETCorrelatedProbe final : public ETRelationalExpr
    {
    public:
        /// One key of the probe: its type and the hasher of that type.
        struct Key
        {
            Support::AutoPtr<Support::SqlTypeMetadata> m_type;
            Support::AutoPtr<Support::IHasher> m_hasher;
        };

        /// in_innerKeys read the table's current row, in_outerKeys the
        /// enclosing query's; both as long as in_keys. in_filter, which may
        /// be null, holds conjuncts of the selection over the table's own
        /// columns: a row it does not find TRUE is filed nowhere. Null
        /// arguments or lists of other lengths throw the invalid-argument
        /// error. With a null manager or requester the bytes are not charged.
        ETCorrelatedProbe(Support::AutoPtr<ETCachedTable> in_table,
                          Support::AutoPtr<ETValueList> in_innerKeys,
                          Support::AutoPtr<ETValueList> in_outerKeys,
                          std::vector<Key> in_keys,
                          Support::AutoPtr<ETBooleanExpr> in_filter,
                          const std::atomic<bool>* in_cancelFlag,
                          DSI::MemoryManager* in_memoryManager = nullptr,
                          DSI::IMemoryContext* in_memoryRequester = nullptr);
        ~ETCorrelatedProbe() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CORRELATED_PROBE; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;

        /// "ETCorrelatedProbe".
        quarn_wstring GetLogString() const override;

        /// The table is opened without the caller's row limit: it is read
        /// to its end once.
        void Open(const Context& in_context) override;

        /// Keeps the filed rows while the table keeps its cache (a marked
        /// table keeps it through the Close of each run of the sub-query).
        void Close() override;
        bool IsOpen() const override;
        void Reset() override;

        /// The table keeps its cache: the node's rows are its bookmarks.
        void TryDisableCaching() override {}

        quarn_uint16 GetColumnCount() const override;
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override { return false; }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;
        quarn_uint16 GetBookmarkSize() const override;
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        /// Whether the rows were filed (false before the first read and when
        /// the node keeps the pass over every row).
        bool IsIndexed() const { return State::INDEXED == m_state; }

        /// The rows filed, and the rows delivered since the node was made.
        quarn_uint64 GetIndexedRowCount() const { return m_entries.size(); }
        quarn_uint64 GetDeliveredRowCount() const { return m_delivered; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        enum class State
        {
            UNBUILT,
            INDEXED,
            PASS_THROUGH
        };

        struct Entry
        {
            quarn_uint64 m_hash;
            quarn_uint32 m_row;
        };

        /// Hashes the keys of in_list into out_hash; false when a key is
        /// NULL, true with io_whole cleared when a key could not be read whole.
        bool HashKeys(ETValueList& in_list, std::vector<Support::AutoPtr<ETDataRequest>>& io_requests,
                      quarn_uint64& out_hash, bool& io_whole);

        /// Reads the table once and files its rows; on a failure that the
        /// pass over every row would not meet, the node keeps that pass.
        void Build();

        /// Finds the rows of the outer values' hash, or arranges a pass.
        void StartProbe();

        void DropIndex();

        Support::AutoPtr<ETCachedTable> m_table;
        Support::AutoPtr<ETValueList> m_innerKeys;
        Support::AutoPtr<ETValueList> m_outerKeys;
        std::vector<Key> m_keys;
        Support::AutoPtr<ETBooleanExpr> m_filter;
        std::vector<Support::AutoPtr<ETDataRequest>> m_innerRequests;
        std::vector<Support::AutoPtr<ETDataRequest>> m_outerRequests;
        const std::atomic<bool>* m_cancelFlag;
        DSI::MemoryManager* m_memoryManager;
        DSI::IMemoryContext* m_memoryRequester;
        ETInLookupMemory m_memory;

        State m_state;
        /// Sorted by hash; the row is the index of the bookmark.
        std::vector<Entry> m_entries;
        std::vector<quarn_uint8> m_bookmarks;
        quarn_uint16 m_bookmarkSize;

        /// The current probe: a pass over every row, or the range of
        /// m_entries still to deliver.
        bool m_probeStarted;
        bool m_probePasses;
        size_t m_next;
        size_t m_end;
        quarn_uint64 m_delivered;
    };
}
}
