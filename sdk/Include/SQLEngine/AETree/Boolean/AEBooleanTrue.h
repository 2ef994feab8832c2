// AEBooleanTrue: the condition that always holds. The filter optimizer leaves
// one where it took a whole condition away, so every join and selection keeps
// a condition.
#pragma once

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/AETerminalExprT.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanTrue : public AETerminalExprT<AEBooleanExpr>
    {
    public:
        AEBooleanTrue() = default;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEBooleanTrue* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_BOOLEANTRUE; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(BooleanTrue)

    private:
        AEBooleanTrue(const AEBooleanTrue& in_other) = default;
    };
}
}
