// ETQuarnMaterializer: joins and cross joins, through the join materializer.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/Materializer/ETJoinMaterializer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    // Passes joins and cross joins to a join materializer that is built around this object and
    // lives for one call. The caller's push-down container is forwarded as it came, and the
    // resulting relational node is returned unchanged.
    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeJoin(AEJoin* in_node,
                                                                            IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETJoinMaterializer materializer(this);
        return materializer.MaterializeJoin(in_node, in_container);
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeCrossJoin(AECrossJoin* in_node,
                                                                                 IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        // A new helper for each node means no helper state carries over from one join to the next.
        ETJoinMaterializer materializer(this);
        return materializer.MaterializeCrossJoin(in_node, in_container);
    }
}
}
