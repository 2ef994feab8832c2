// AEDummyTable: the FROM clause of a query without one: a relation without
// columns and without names.
#pragma once

#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AETerminalExprT.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEDummyTable : public AETerminalExprT<AENamedRelationalExpr>
    {
    public:
        AEDummyTable() = default;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEDummyTable* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_DUMMYTABLE; }
        quarn_wstring GetLogString() const override;

        /// Equal to every other dummy table.
        bool IsEqual(const AENode* in_another) const override;

        quarn_uint16 GetColumnCount() override { return 0; }
        void SetDataNeeded(quarn_uint16, bool) override {}
        AE_OVERRIDE_DOWNCAST(DummyTable)

        quarn_wstring& GetCatalogName(quarn_wstring& out_name) override;
        quarn_wstring& GetSchemaName(quarn_wstring& out_name) override;
        quarn_wstring& GetTableName(quarn_wstring& out_name) override;

        /// Never called: the relation has no columns.
        DSI::IColumn* GetBaseColumn(quarn_uint16 in_column) override;

    private:
        AEDummyTable(const AEDummyTable& in_other) = default;
    };
}
}
