// AECommonTableExpr: one reference, in a FROM clause, to a common table
// expression of a WITH clause in scope. It reads the referenced expression's
// columns and keeps its own data-needed flags.
#pragma once

#include <vector>

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AEWithClause.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECommonTableExpr : public AETerminalExprT<AENamedRelationalExpr>
    {
    public:
        explicit AECommonTableExpr(const AEWithClause::CTERef& in_reference);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECommonTableExpr* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_COMMONTABLEEXPR; }
        quarn_wstring GetLogString() const override;

        quarn_uint16 GetColumnCount() override { return static_cast<quarn_uint16>(m_dataNeeded.size()); }
        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        quarn_wstring& GetCatalogName(quarn_wstring& out_name) override;
        quarn_wstring& GetSchemaName(quarn_wstring& out_name) override;
        quarn_wstring& GetTableName(quarn_wstring& out_name) override;
        DSI::IColumn* GetBaseColumn(quarn_uint16 in_column) override;

        const AEWithClause::CTERef& GetReference() const { return m_reference; }
        AEWithClause* GetWithClause() const { return m_reference.m_withClause; }

        /// Points the reference at another clause (the copy of its own).
        void SetWithClause(AEWithClause* in_withClause) { m_reference.m_withClause = in_withClause; }

        bool IsDataNeeded(quarn_uint16 in_column) const { return m_dataNeeded.at(in_column); }

    private:
        AECommonTableExpr(const AECommonTableExpr& in_other) = default;

        AENamedRelationalExpr* GetReferenced() const;

        AEWithClause::CTERef m_reference;
        std::vector<bool> m_dataNeeded;
    };
}
}
