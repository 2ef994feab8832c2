// ETScreeningPredicate: a condition tested on index rows; FALSE and UNKNOWN
// both drop the row.
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETBoolean.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Wraps one owned condition and reduces its three-valued result to keep or drop. A missing
    // condition is refused at construction, so the later methods merely assert that it is there.
    ETScreeningPredicate::ETScreeningPredicate(Support::AutoPtr<ETBooleanExpr> in_predicate) :
        m_predicate(std::move(in_predicate))
    {
        if (m_predicate.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        SetInvalid(true);
    }

    ETScreeningPredicate::~ETScreeningPredicate() = default;

    ETBooleanExpr* ETScreeningPredicate::GetBooleanExpr() const
    {
        QUARN_ASSERT(!m_predicate.IsNull());
        return m_predicate.Get();
    }

    bool ETScreeningPredicate::Evaluate()
    {
        QUARN_ASSERT(!m_predicate.IsNull());
        // Comparing with ET_TRUE, rather than testing for not FALSE, is what makes an UNKNOWN
        // result, such as a comparison with NULL, drop the row.
        return ET_TRUE == m_predicate->Evaluate();
    }
}
}
