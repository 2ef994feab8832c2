// DSIExtNativeValueExpr: the default of a native value that cannot run.
#include "SQLEngine/Core/DSIExtNativeValueExpr.h"
#include "Support/AutoPtr.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    Support::AutoPtr<DSIExtNativeValueResult> DSIExtNativeValueExpr::Execute(
        const std::vector<DSIExtNamedInputParameterValue*>&)
    {
        QR_THROW_INVALID_OPERATION("Execute");
    }
}
}
