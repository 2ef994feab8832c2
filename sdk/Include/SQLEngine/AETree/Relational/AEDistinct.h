// AEDistinct: duplicate elimination over its input (SELECT DISTINCT).
#pragma once

#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEDistinct : public AEUnaryRelationalExpr
    {
    public:
        /// "InvalidArgument" for a null input.
        explicit AEDistinct(Support::AutoPtr<AERelationalExpr> in_operand);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEDistinct* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_DISTINCT; }
        quarn_wstring GetLogString() const override;

        /// The input's columns; "InvalidAET" while the input is taken out.
        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;

        AE_OVERRIDE_DOWNCAST(Distinct)

    private:
        AEDistinct(const AEDistinct& in_other) = default;
    };
}
}
