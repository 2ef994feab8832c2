// AEQueryScope: the query block scope in which the builder resolves names.
// Column references keep their scope alive through its plain reference count;
// the builder adds the resolution itself.
#pragma once

#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEQueryScope : public Support::UnsafeSharedObject
    {
    public:
        AEQueryScope() = default;

    protected:
        ~AEQueryScope() override = default;
    };
}
}
