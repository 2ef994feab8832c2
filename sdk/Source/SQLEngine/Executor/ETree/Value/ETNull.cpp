// ETNull: the NULL literal of a typed position.
#include "SQLEngine/ETree/Value/ETNull.h"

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
    void ETNull::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitNull(this);
    }

    ETNode* ETNull::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    bool ETNull::RetrieveData(ETDataRequest& io_request)
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
}
}
