// ETParameter: a dynamic parameter, read from the parameter data of its
// execution.
#include "SQLEngine/ETree/Value/ETParameter.h"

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
    ETParameter::ETParameter(Support::SharedPtr<ETParameterData> in_data) : m_data(std::move(in_data))
    {
        QUARN_ASSERT(!m_data.IsNull());
    }

    void ETParameter::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitParameter(this);
    }

    ETNode* ETParameter::GetChild(quarn_size_t) const { QR_THROW_INVALID_ARGUMENT(); }
}
}
