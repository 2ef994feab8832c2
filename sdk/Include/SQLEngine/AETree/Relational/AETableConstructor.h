// AETableConstructor: one row of a VALUES list; its result columns are the
// row's value expressions.
#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    using AETableConstructorBase = AEUnaryExprT<AERelationalExpr, AEValueList, Support::SharedPtr<AEValueList>>;

    class AETableConstructor : public AETableConstructorBase
    {
    public:
        explicit AETableConstructor(Support::SharedPtr<AEValueList> in_row);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AETableConstructor* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_TABLECONSTRUCTOR; }
        quarn_wstring GetLogString() const override;
        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        void SetDataNeeded(quarn_uint16, bool) override {}

        AE_OVERRIDE_DOWNCAST(TableConstructor)

    private:
        AETableConstructor(const AETableConstructor& in_other);
    };
}
}
