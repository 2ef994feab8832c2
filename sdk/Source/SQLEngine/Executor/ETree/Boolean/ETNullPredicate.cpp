// ETNullPredicate: IS NULL over a value (an empty value counts as null
// where the data source says so).
#include "SQLEngine/ETree/Boolean/ETNullPredicate.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Tests one value for NULL, with m_isEmptyNull deciding whether a value of length 0 counts as
    // well. Evaluate fetches the operand into a request the node keeps, and m_sqlData points at
    // that request's data, so m_dataRequest has to be initialised first.
    ETNullPredicate::ETNullPredicate(Support::SqlTypeMetadata* in_metadata,
                                     Support::SharedPtr<ETValueExpr> in_operand,
                                     bool in_isEmptyNull) :
        ETUnaryExprT(std::move(in_operand)),
        m_dataRequest(in_metadata, true),
        m_sqlData(m_dataRequest.GetSqlData()),
        m_isEmptyNull(in_isEmptyNull)
    {
        m_dataRequest.SetMaxSize(-1);
    }

    void ETNullPredicate::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitNullPredicate(this);
    }

    ETBoolean ETNullPredicate::Evaluate()
    {
        // Cleared first, so that nothing left from the previous evaluation can pass for a NULL or
        // a length.
        m_sqlData->SetNull(false);
        m_sqlData->SetLength(0);
        m_operand->RetrieveData(m_dataRequest);
        if (m_sqlData->IsNull() || (m_isEmptyNull && (0 == m_sqlData->GetLength())))
        {
            return ET_TRUE;
        }
        return ET_FALSE;
    }
}
}
