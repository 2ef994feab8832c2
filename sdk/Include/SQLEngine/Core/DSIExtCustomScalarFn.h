// DSIExtCustomScalarFn: a scalar function that the data engine supplies
// beside the engine's own. The engine reads its name and the types of its
// inputs and result, and asks it again for the result type when the types of
// a call's arguments change.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    using Support::quarn_wstring;

    class DSIExtCustomScalarFn : public Support::UnsafeSharedObject
    {
    public:
        virtual void GetName(quarn_wstring& out_name) = 0;

        /// One type per declared input; the function object keeps them.
        virtual const std::vector<Support::SqlTypeMetadata*>& GetInputMetadata() = 0;

        /// The result type; the function object keeps it, valid while it lives.
        virtual Support::SqlTypeMetadata* GetOutputMetadata() = 0;

        /// Takes the types of a call's arguments; true when the result type
        /// changed. in_isFirstBinding is true when the builder first binds a
        /// call, false when a node asks again.
        virtual bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& in_argumentMetadata,
                                    bool in_isFirstBinding) = 0;

    protected:
        ~DSIExtCustomScalarFn() override = default;
    };
}
}
