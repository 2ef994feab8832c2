// BuildBalancedOr: pairs neighbours level by level, without recursion.
#include "SQLEngine/Materializer/ETOrChain.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    Support::AutoPtr<ETBooleanExpr> BuildBalancedOr(std::vector<Support::AutoPtr<ETBooleanExpr>> in_conditions,
                                                    const ETOrMaker& in_makeOr)
    {
        if (in_conditions.empty())
        {
            return {};
        }
        for (const Support::AutoPtr<ETBooleanExpr>& condition : in_conditions)
        {
            QUARN_ASSERT(!condition.IsNull());
        }
        // Each pass halves the list; neighbours keep their order, so the
        // leaves read left to right in list order.
        std::vector<Support::AutoPtr<ETBooleanExpr>> level = std::move(in_conditions);
        while (level.size() > 1)
        {
            std::vector<Support::AutoPtr<ETBooleanExpr>> next;
            next.reserve((level.size() + 1) / 2);
            for (std::size_t i = 0; i + 1 < level.size(); i += 2)
            {
                Support::AutoPtr<ETBooleanExpr> joined = in_makeOr(std::move(level[i]), std::move(level[i + 1]));
                QUARN_ASSERT(!joined.IsNull());
                next.push_back(std::move(joined));
            }
            if (1 == level.size() % 2)
            {
                next.push_back(std::move(level.back()));
            }
            level = std::move(next);
        }
        return std::move(level.front());
    }
}
}
