// AECountStarAggrFunction: COUNT(*), the number of rows of a group; a signed
// BIGINT that is never null.
#pragma once

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AECountStarAggrFunction : public AETerminalExprT<AEValueExpr>
    {
    public:
        AECountStarAggrFunction();

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AECountStarAggrFunction* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_COUNTSTAR; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(CountStarAggrFunction)

        /// Made on the first request and kept.
        Support::SqlTypeMetadata* GetMetadata() override;

    private:
        AECountStarAggrFunction(const AECountStarAggrFunction& in_other);
    };
}
}
