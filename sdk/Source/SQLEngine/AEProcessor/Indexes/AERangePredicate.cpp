// AERangePredicate: a lower and/or an upper bound on one column.
#include "SQLEngine/Indexes/AERangePredicate.h"

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // The source list is made from the parameters and not from m_lowerBound and m_upperBound,
    // which do not exist yet while the base is being constructed. CreateBooleanExprVector must
    // therefore not touch members.
    AERangePredicate::AERangePredicate(AERelationalExpr* in_relation, quarn_uint16 in_column,
                                       std::optional<Bound> in_lowerBound, std::optional<Bound> in_upperBound)
        : AEIndexablePredicate(AE_IDXPRED_RANGE, CreateBooleanExprVector(in_lowerBound, in_upperBound), in_relation,
                               in_column),
          m_lowerBound(in_lowerBound),
          m_upperBound(in_upperBound)
    {
    }

    std::vector<AEBooleanExpr*> AERangePredicate::CreateBooleanExprVector(const std::optional<Bound>& in_lowerBound,
                                                                          const std::optional<Bound>& in_upperBound)
    {
        // A range open at both ends restricts nothing and has no source expression.
        if (!in_lowerBound && !in_upperBound)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        std::vector<AEBooleanExpr*> sources;
        // The lower bound's comparison comes first: a >= 5 with a < 9 gives two sources in that
        // order, a < 9 alone gives one. A null comparison is refused by the base constructor.
        if (in_lowerBound)
        {
            sources.push_back(in_lowerBound->m_comparison);
        }
        if (in_upperBound)
        {
            sources.push_back(in_upperBound->m_comparison);
        }
        return sources;
    }
}
}
