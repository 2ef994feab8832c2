// The date and time functions.
#include "ETScalarFnMakers.h"

namespace Quarn
{
namespace SQLEngine
{
    Support::AutoPtr<ETValueExpr> ETMakeDateTimeScalarFn(ETScalarFnChoice&) { return Support::AutoPtr<ETValueExpr>(); }
}
}
