// ETBooleanValueExpr: a condition read as a BIT value.
#include "SQLEngine/ETree/Value/ETBooleanValueExpr.h"

#include <sql.h>
#include <sqlext.h>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    ETBooleanValueExpr::ETBooleanValueExpr(Support::AutoPtr<ETBooleanExpr> in_predicate) :
        m_predicate(std::move(in_predicate))
    {
        // The predicate is checked once here, so RetrieveData can use it without a null test of
        // its own.
        if (m_predicate.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETBooleanValueExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitBooleanValueExpr(this);
    }

    ETNode* ETBooleanValueExpr::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_predicate.Get();
    }

    // Maps three-valued logic onto a nullable BIT: true gives 1, false gives 0 and unknown gives
    // NULL, so a condition such as NULL = 1 reads as NULL and not as 0. The value is always
    // delivered whole, so the answer to whether more data remains is false on both paths.
    bool ETBooleanValueExpr::RetrieveData(ETDataRequest& io_request)
    {
        const ETBoolean result = m_predicate->Evaluate();
        Support::SqlData* data = io_request.GetSqlData();
        // The result is written as a single byte, so the reader's buffer has to be a BIT.
        QUARN_ASSERT(io_request.GetSqlData()->GetMetadata()->GetSqlType() == SQL_BIT);
        if (ET_UNKNOWN == result)
        {
            data->SetNull(true);
            return false;
        }
        *static_cast<quarn_uint8*>(data->GetBuffer()) = (ET_TRUE == result) ? 1 : 0;
        data->SetNull(false);
        return false;
    }
}
}
