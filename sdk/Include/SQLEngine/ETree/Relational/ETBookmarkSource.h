// The bookmark sources of the execution tree: the bookmarks of the table
// rows an index seek selected (ETIndexBookmarkSource), the same read once
// into a swap-managed cache (ETCachedBookmarkSource) or into a cache that is
// then sorted by the bookmark comparator (ETSortedBookmarkSource), and the
// bookmarks two sorted sources have in common (ETBookmarkSourceIntersection).
// A data-store table reads them through DSIExtBookmarkSource; the engine
// never looks inside a bookmark, it only compares two of them.
#pragma once

#include "SQLEngine/Core/DSIExtBookmarkSource.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
    class RowBlock;
    class SwapManager;
}
namespace SQLEngine
{
    class DSIExtExecutorContext;
    class ETIndex;
    class ETKeySet;
    class ETScreeningPredicate;

    class ETBookmarkSource : public ETNode, public DSIExtBookmarkSource
    {
    public:
        /// Opens what the source reads; the first MoveNext then gives the
        /// first bookmark.
        virtual void Open() = 0;
        virtual void Close() = 0;

        /// Whether the bookmarks come in ascending comparator order.
        virtual bool IsSorted() = 0;

        bool AreBookmarksSorted() override { return IsSorted(); }

        /// The source's comparator; a null source is the invalid-argument error.
        static IBookmarkComparator* GetBookmarkComparatorHelper(ETBookmarkSource* in_source);

        /// The comparator of the index's data-store index; a null index is
        /// the invalid-argument error.
        static IBookmarkComparator* GetBookmarkComparatorHelper(ETIndex* in_index);

    protected:
        explicit ETBookmarkSource(IBookmarkComparator* in_comparator) : DSIExtBookmarkSource(in_comparator) {}
    };

    /// The table bookmarks of the index entries a seek finds, less those the
    /// screening predicate does not find TRUE.
    class ETIndexBookmarkSource final : public ETBookmarkSource
    {
    public:
        /// Takes the index and the predicate (may be null). The index's
        /// data-store index must give table bookmarks, else the
        /// invalid-argument error.
        ETIndexBookmarkSource(Support::AutoPtr<ETIndex> in_index, Support::AutoPtr<ETScreeningPredicate> in_predicate,
                              bool in_flag);
        ~ETIndexBookmarkSource() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_INDEX_BOOKMARK_SOURCE; }
        quarn_size_t GetChildCount() const override;
        /// 0 the index, 1 the predicate's condition.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETIndexBookmarkSource"); }

        void Open() override;
        void Close() override;
        bool IsSorted() override;

        bool MoveNext() override;
        bool GetBookmarkSourceFlag() override { return m_flag; }
        /// Seeks again with the current parameter values; true also when an
        /// outer row the predicate reads moved.
        bool Reset() override;

        ETIndex* GetIndex() const { return m_index.Get(); }

    private:
        Support::AutoPtr<ETIndex> m_index;
        bool m_flag;
        Support::AutoPtr<ETScreeningPredicate> m_predicate;
    };

    /// Reads every bookmark of its source once, on Open, into a one-column
    /// swap-managed cache and delivers them from there; Reset reads the
    /// source again only when the source reports a change.
    class ETCachedBookmarkSource : public ETBookmarkSource
    {
    public:
        /// Takes the source; a null source or context is the invalid-argument error.
        ETCachedBookmarkSource(DSIExtExecutorContext* in_context, Support::AutoPtr<ETBookmarkSource> in_source,
                               bool in_compress);
        ~ETCachedBookmarkSource() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CACHED_BOOKMARK_SOURCE; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETCachedBookmarkSource"); }

        void Open() override;
        void Close() override;
        bool IsSorted() override;

        bool MoveNext() override;
        bool GetBookmarkSourceFlag() override;
        bool Reset() override;

        /// The bookmarks held (for tests and logs).
        quarn_uint64 GetCachedCount() const;

    protected:
        void RetrieveAndCache();

        Support::AutoPtr<ETBookmarkSource> m_uncachedBookmarkSource;
        quarn_uint16 m_bookmarkColumn = 0;
        Support::AutoPtr<DSI::SwapManager> m_swapManager;
        DSI::RowBlock* m_readBlock = nullptr;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        quarn_uint32 m_currentRow = 0;
        bool m_isBeforeFirst = true;
        quarn_uint32 m_bookmarkLength = 0;
    };

    /// A cache of an unsorted source's bookmarks, sorted by the comparator
    /// through the external merge sort. Equal bookmarks all stay.
    class ETSortedBookmarkSource final : public ETCachedBookmarkSource
    {
    public:
        /// The source must not be sorted already (an assertion).
        ETSortedBookmarkSource(DSIExtExecutorContext* in_context, Support::AutoPtr<ETBookmarkSource> in_source,
                               bool in_compress);
        ~ETSortedBookmarkSource() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SORTED_BOOKMARK_SOURCE; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSortedBookmarkSource"); }

        void Open() override;
        bool IsSorted() override { return true; }
        bool GetBookmarkSourceFlag() override { return false; }
        bool Reset() override;

    private:
        void Sort();

        DSIExtExecutorContext* m_executorContext;
        Support::AutoPtr<ETKeySet> m_keySet;
    };

    /// Two sorted sources walked side by side; the subclass says which
    /// bookmarks come out.
    class ETBookmarkSourceSetOperation : public ETBookmarkSource
    {
    public:
        quarn_size_t GetChildCount() const override { return 2; }
        ETNode* GetChild(quarn_size_t in_index) const override;

        void Open() override;
        void Close() override;
        bool IsSorted() override { return true; }

        bool GetBookmarkSourceFlag() override { return false; }
        bool Reset() override;

    protected:
        /// Takes both sources; a null one, or two of different bookmark
        /// lengths, is the invalid-argument error. An unsorted source is
        /// read through an ETSortedBookmarkSource.
        ETBookmarkSourceSetOperation(Support::AutoPtr<ETBookmarkSource> in_first,
                                     Support::AutoPtr<ETBookmarkSource> in_second, DSIExtExecutorContext* in_context,
                                     bool in_compress);
        ~ETBookmarkSourceSetOperation() override;

        /// 0 the first source's bookmark is current, 1 the second's, 2 none.
        void SetReturnedBookmark(quarn_int32 in_side);
        void MoveFirstSource();
        void MoveSecondSource();

        Support::AutoPtr<ETBookmarkSource> m_firstSource;
        bool m_firstHasBookmark = false;
        Support::AutoPtr<ETBookmarkSource> m_secondSource;
        bool m_secondHasBookmark = false;
        quarn_int32 m_returnedSide = 2;
    };

    /// The bookmarks of both sources: one present k times in one and m times
    /// in the other comes out min(k, m) times.
    class ETBookmarkSourceIntersection final : public ETBookmarkSourceSetOperation
    {
    public:
        ETBookmarkSourceIntersection(Support::AutoPtr<ETBookmarkSource> in_first,
                                     Support::AutoPtr<ETBookmarkSource> in_second, DSIExtExecutorContext* in_context,
                                     bool in_compress);
        ~ETBookmarkSourceIntersection() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_BOOKMARK_SOURCE_INTERSECTION; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETBookmarkSourceIntersection"); }

        bool MoveNext() override;
    };
}
}
