// The defaults of native queries and values that cannot run.
#include "SQLEngine/Core/DSIExtNativeResultSet.h"
#include "SQLEngine/Core/DSIExtNativeValueExpr.h"
#include "Support/AutoPtr.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    // Refuses execution with an invalid-operation error that names the method; no result is
    // returned and the parameter list is not read, so a type that can run needs its own Execute.
    Support::SharedPtr<DSIExtResultSet> DSIExtNativeResultSet::Execute(const std::vector<DSIExtNamedInputParameterValue*>&)
    {
        QR_THROW_INVALID_OPERATION("Execute");
    }

    Support::AutoPtr<DSIExtNativeValueResult> DSIExtNativeValueExpr::Execute(
        const std::vector<DSIExtNamedInputParameterValue*>&)
    {
        QR_THROW_INVALID_OPERATION("Execute");
    }
}
}
