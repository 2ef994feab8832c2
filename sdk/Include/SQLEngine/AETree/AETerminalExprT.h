// AETerminalExprT: the childless node classes of a family.
#pragma once

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETemplateChecks.h"

namespace Quarn
{
namespace SQLEngine
{
    // Completes a node family's Base for leaf nodes: the child count is 0, so both GetChild
    // overloads raise the invalid-argument error for every index, 0 included.
    template <typename Base>
    class AETerminalExprT : public Base
    {
    public:
        quarn_uint32 GetChildCount() const override { return 0; }

        // No return is needed, as the throwing function is [[noreturn]].
        const AENode* GetChild(quarn_uint32) const override { AE_TEMPLATE_INVALID_ARGUMENT(); }

        AENode* GetChild(quarn_uint32) override { AE_TEMPLATE_INVALID_ARGUMENT(); }

    protected:
        AETerminalExprT() = default;
        AETerminalExprT(const AETerminalExprT& in_other) = default;
    };
}
}
