// DSIExtProcedure: the defaults of a procedure that cannot be called.
#include "SQLEngine/Core/DSIExtProcedure.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    void DSIExtProcedure::Execute(const std::vector<DSIExtInputParameterValue*>&)
    {
        QR_THROW_INVALID_OPERATION("Execute");
    }
}
}
