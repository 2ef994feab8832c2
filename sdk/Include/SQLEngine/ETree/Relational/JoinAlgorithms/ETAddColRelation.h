// Two relational adapters that the join algorithms build for themselves
// (neither stands in the tree the materializer builds):
// ETAddColRelation presents an input with extra columns appended, the values
// of a list of value expressions on the input's current row (a hash join's
// key expressions); ETJoinedUnitWrapper presents a join unit as a relation
// with the columns of a given relation, every value coming from the unit's
// current row (the key comparisons of a fallback join read through it).
#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
    class IColumns;
}
namespace SQLEngine
{
    class ETValueList;
    class JoinUnit;

    class ETAddColRelation : public ETRelationalExpr
    {
    public:
        /// The input and the value list are borrowed; the added columns (one
        /// per value, in order) are taken over; in_tag is kept unchanged.
        ETAddColRelation(ETRelationalExpr* in_input,
                         ETValueList* in_values,
                         Support::AutoPtr<DSI::DSIResultSetColumns> in_addedColumns,
                         void* in_tag);
        ~ETAddColRelation() override;

        /// Not part of a visited tree: throws "AcceptVisitor".
        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return m_input->GetNodeType(); }
        quarn_size_t GetChildCount() const override { return 0; }

        /// 0 the input, 1 the value list; others throw the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETAddColRelation"); }

        /// Opens the input, then the values; the input is closed again when
        /// the values fail to open.
        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        /// The input's columns and then the added ones, as this relation's
        /// GetColumn gives them: a view, made once, that copies a column only
        /// where it is not already a DSI column, so that each join of a
        /// chain does not hold copies of every column below it.
        DSI::IColumns* GetColumns() override;
        quarn_uint16 GetColumnCount() const override { return m_colCount; }

        /// An added column is always needed.
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool GetRowCount(quarn_uint64& out_rowCount) override { return m_input->GetRowCount(out_rowCount); }
        bool IsOffsetSupported() const override { return m_input->IsOffsetSupported(); }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        quarn_uint16 GetBookmarkSize() const override { return m_input->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_input->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_input->GotoBookmark(in_bookmark); }

        void* GetTag() const { return m_tag; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override { return m_input->Move(in_request); }

    private:
        ETRelationalExpr* m_input;
        ETValueList* m_values;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_addedColumns;
        quarn_uint16 m_colCount;
        void* m_tag;
        Support::AutoPtr<DSI::IColumns> m_columnCache;
    };

    class ETJoinedUnitWrapper : public ETRelationalExpr
    {
    public:
        /// The relation is borrowed; the unit is set later with SetJoinUnit.
        explicit ETJoinedUnitWrapper(ETRelationalExpr* in_relation);

        /// May change at any time (for every new pair of units).
        void SetJoinUnit(JoinUnit* in_unit) { m_unit = in_unit; }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return m_relation->GetNodeType(); }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETJoinedUnitWrapper"); }

        // Always open: opening, closing and resetting do nothing.
        void Open(const Context&) override {}
        void Close() override {}
        void Reset() override {}
        bool IsOpen() const override { return true; }

        /// The current row of the unit set last; without one, a logic error.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_relation->GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return m_relation->GetColumns(); }
        quarn_uint16 GetColumnCount() const override { return m_relation->GetColumnCount(); }
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_relation->GetDataNeeded(in_column); }
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }

        // It cannot be moved, and has no bookmarks.
        quarn_uint16 GetBookmarkSize() const override;
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        ETRelationalExpr* m_relation;
        JoinUnit* m_unit;
    };
}
}
