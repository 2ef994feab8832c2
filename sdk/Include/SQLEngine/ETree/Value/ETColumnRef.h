// ETColumnRef: one column of the current row of a relational node.
#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETColumnRef : public ETValueExpr
    {
    public:
        /// The relation is not owned; a null one throws the invalid-argument error.
        ETColumnRef(ETRelationalExpr* in_relationalExpr, quarn_uint16 in_column, bool in_isReference);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_COLUMN_REF; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// A leaf: throws the invalid-operation error "GetChild".
        ETNode* GetChild(quarn_size_t in_index) const override;

        /// "ETColumnRef: " and the qualified column name, or for an unnamed
        /// column the relation's log string, " - column #" and the number.
        quarn_wstring GetLogString() const override;

        // The relation is opened by its own parent.
        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }

        bool MarkCell() override { return m_relationalExpr->MarkCell(m_column); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            return m_relationalExpr->RetrieveData(m_column, io_request);
        }

        const ETColumnRef* GetAsColumnRef() const override { return this; }
        ETColumnRef* GetAsColumnRef() override { return this; }

        ETRelationalExpr* GetRelationalExpr() const { return m_relationalExpr; }
        quarn_uint16 GetColumn() const { return m_column; }
        bool IsReference() const { return m_isReference; }

    private:
        ETRelationalExpr* m_relationalExpr;
        quarn_uint16 m_column;
        bool m_isReference;
    };
}
}
