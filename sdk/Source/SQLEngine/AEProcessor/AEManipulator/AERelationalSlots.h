// AERelationalSlots: the place a relational child holds in its parent (the
// operand of a one-input node, either side of a two-input node, or the
// operand of a query statement), found by identity, with a take and a set
// for that place. Internal to the tree rewrites.
#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    enum class AERelationalPlace
    {
        NONE,
        OPERAND,
        NAMED_OPERAND,
        LEFT,
        RIGHT,
        QUERY
    };

    /// The place in_child holds in in_parent, compared by identity; NONE when
    /// in_child is not a relational child of in_parent.
    AERelationalPlace FindRelationalPlace(AENode* in_parent, const AENode* in_child);

    /// Takes the child at the place, which must hold one.
    Support::AutoPtr<AERelationalExpr> TakeRelationalAt(AENode* in_parent, AERelationalPlace in_place);

    /// Puts in_child into the place, which must be empty.
    void SetRelationalAt(AENode* in_parent, AERelationalPlace in_place, Support::AutoPtr<AERelationalExpr> in_child);
}
}
