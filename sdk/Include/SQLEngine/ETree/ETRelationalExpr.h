// ETRelationalExpr: a relational node of the execution tree (a source of
// rows), with the bookmark interface through which a node is repositioned on
// a row it delivered before.
#pragma once

#include <vector>

#include "SQLEngine/AETree/Value/IMaterializedColumnSource.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETCloseOnExit.h"
#include "SQLEngine/ETree/ETNode.h"

namespace Quarn
{
namespace DSI
{
    class IColumn;
    class IColumns;
}
namespace SQLEngine
{
    class ETDataRequest;
    class ETJoin;
    class ETTable;
    class ETUpdatableRelationalExpr;

    /// What a caller asks of one move of a relational node.
    struct ETMoveRequest
    {
        quarn_int32 m_direction = 0;
        quarn_signed_native m_offset = 0;
    };

    /// The bookmark interface of a relational node.
    class ETBookmarkable
    {
    public:
        virtual ~ETBookmarkable() = default;

        /// The length in bytes of this node's bookmarks.
        virtual quarn_uint16 GetBookmarkSize() const = 0;

        /// Writes the current row's bookmark into a buffer of that length.
        virtual void GetBookmark(quarn_uint8* out_bookmark) = 0;

        /// Repositions the node on the row a stored bookmark names.
        virtual void GotoBookmark(const quarn_uint8* in_bookmark) = 0;
    };

    class ETRelationalExpr : public ETExpr, public ETBookmarkable, public IMaterializedColumnSource
    {
    public:
        /// The context of Open: an optional row limit.
        class Context
        {
        public:
            Context() = default;
            explicit Context(quarn_uint64 in_rowLimit) : m_rowLimit(in_rowLimit), m_hasRowLimit(true) {}

            /// A context of the cursor type without a row limit.
            static Context ForCursorType(quarn_int32 in_cursorType)
            {
                Context context;
                context.m_reserved = in_cursorType;
                return context;
            }

            /// A context of the cursor type and the row limit.
            static Context WithRowLimit(quarn_int32 in_cursorType, quarn_uint64 in_rowLimit)
            {
                Context context(in_rowLimit);
                context.m_reserved = in_cursorType;
                return context;
            }

            /// The DSI cursor type that operators hand on to their operands.
            quarn_int32 GetCursorType() const { return m_reserved; }

            bool HasRowLimit() const { return m_hasRowLimit; }

            /// Throws "GetRowLimit" when the context carries no limit.
            quarn_uint64 GetRowLimit() const;

        private:
            quarn_int32 m_reserved = 0;
            quarn_uint64 m_rowLimit = 0;
            bool m_hasRowLimit = false;
        };

        /// Closes an open relational node when the scope that holds it ends,
        /// also when it ends by an exception (ETCloseOnExit.h).
        class Closer : public ETCloseOnExit<ETRelationalExpr>
        {
        public:
            explicit Closer(ETRelationalExpr& in_relationalExpr) : ETCloseOnExit(in_relationalExpr)
            {
                QUARN_ASSERT(in_relationalExpr.IsOpen());
            }
        };

        bool IsRelationalExpr() const override { return true; }

        /// Tells the subtree that its reader reads it once: a node that keeps
        /// copies of rows may stop where it can. Passed on to every relational
        /// child, in child order; nodes that combine or cache rows work out
        /// their bookmarks again here.
        virtual void TryDisableCaching();

        virtual void Open(const Context& in_context) = 0;

        /// True only in the join nodes.
        virtual bool IsJoin() const { return false; }

        /// True in the table and index reads.
        virtual bool IsUpdatableRelationalExpr() const { return false; }

        // The downcasts and column access: each throws the invalid-operation
        // error naming itself unless the class answers it.
        virtual ETTable* GetAsTable();
        virtual ETUpdatableRelationalExpr* GetAsUpdatableRelationalExpr();
        virtual ETJoin* GetAsJoin();
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        virtual DSI::IColumns* GetColumns();

        /// A column of the algebra tree that reads through a node of the join
        /// kinds takes its description from the node; through any other node
        /// it keeps its named relation's.
        bool DescribesColumns() const override;

        virtual quarn_uint16 GetColumnCount() const = 0;

        /// Whether the column's value is read by anything above.
        virtual bool GetDataNeeded(quarn_uint16 in_column) { (void)in_column; return true; }

        /// False when the count is not known.
        virtual bool GetRowCount(quarn_uint64& out_rowCount) = 0;
        virtual bool IsOffsetSupported() const = 0;

        /// Fills the request from the current row; true when more of the value remains.
        virtual bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) = 0;
        virtual bool MarkCell(quarn_uint16 in_column) = 0;

        /// Once per node: marks every relational node of its subtree.
        virtual void MarkSubtree();

        /// Moves to the next row and tells the registered listeners; false
        /// when no further row exists.
        bool Move(const ETMoveRequest& in_request);

        /// A null listener throws the invalid-argument error; a listener
        /// already present is not added again.
        void RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener);
        void NotifyCacheInvalidationListeners();
        bool HasCacheInvalidationListeners() const { return !m_listeners.empty(); }

        bool IsMarked() const { return m_isMarked; }

    protected:
        virtual bool DoMove(const ETMoveRequest& in_request) = 0;

    private:
        quarn_int32 m_reservedFirst = 0;
        quarn_int32 m_reservedSecond = 0;
        bool m_isMarked = false;
        std::vector<ETCacheInvalidationListener*> m_listeners;
    };
}
}
