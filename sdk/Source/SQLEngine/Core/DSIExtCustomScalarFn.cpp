// DSIExtCustomScalarFn: the defaults of a function object that describes its
// types but cannot be evaluated.
#include "SQLEngine/Core/DSIExtCustomScalarFn.h"

#include "DSI/Core/DSIException.h"

namespace Quarn
{
namespace SQLEngine
{
    void DSIExtCustomScalarFn::Execute(const std::vector<DSIExtInputParameterValue*>&)
    {
        DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    }

    bool DSIExtCustomScalarFn::RetrieveData(Support::SqlData*, quarn_int64, quarn_int64)
    {
        DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
    }
}
}
