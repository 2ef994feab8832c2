// DSIExtDefaultBehavior: two yes/no questions the execution asks of the data
// engine through the executor context; by default both answer yes.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDefaultBehavior
    {
    public:
        virtual ~DSIExtDefaultBehavior() = default;

        virtual bool IsAllowed(quarn_int32) { return true; }
        virtual bool IsSupported(quarn_int32) { return true; }
    };
}
}
