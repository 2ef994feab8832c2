// ETDefault: the DEFAULT of an INSERT or UPDATE column; it reads no value and
// marks the request as asking for the column's default.
#include "SQLEngine/ETree/Value/ETDefault.h"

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
    void ETDefault::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitDefault(this);
    }

    ETNode* ETDefault::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }

    bool ETDefault::RetrieveData(ETDataRequest& io_request)
    {
        io_request.SetIsDefault(true);
        return false;
    }
}
}
