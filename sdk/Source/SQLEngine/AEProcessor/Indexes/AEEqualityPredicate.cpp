// AEEqualityPredicate: column = value.
#include "SQLEngine/Indexes/AEEqualityPredicate.h"

#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Records that a column of a relation is compared for equality with one value, and refuses to
    // be built without that value.
    AEEqualityPredicate::AEEqualityPredicate(AEComparison* in_comparison, AERelationalExpr* in_relation,
                                             quarn_uint16 in_column, AEValueExpr* in_value)
        : AEIndexablePredicate(AE_IDXPRED_EQUALITY, in_comparison, in_relation, in_column), m_value(in_value)
    {
        // The base part is already built here; throwing from the constructor means no half-filled
        // predicate reaches the caller.
        if (nullptr == m_value)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }
}
}
