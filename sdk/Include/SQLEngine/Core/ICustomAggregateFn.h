// ICustomAggregateFn: an aggregate function that the data engine supplies
// beside the engine's own. The engine reads its name, its set quantifier and
// its result type, and asks it again for the result type when the type of a
// call's argument changes.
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

    class ICustomAggregateFn : public Support::UnsafeSharedObject
    {
    public:
        virtual void GetName(quarn_wstring& out_name) = 0;

        /// The result type; the function object keeps it, valid while it lives.
        virtual Support::SqlTypeMetadata* GetMetadata() = 0;

        /// 0 ALL, 1 DISTINCT.
        virtual quarn_int32 GetSetQuantifier() = 0;

        /// Takes the types of a call's arguments; true when the result type
        /// changed. in_isFirstBinding is true only for the builder's call.
        virtual bool UpdateMetadata(const std::vector<Support::SqlTypeMetadata*>& in_argumentMetadata,
                                    bool in_isFirstBinding) = 0;

    protected:
        ~ICustomAggregateFn() override = default;
    };
}
}
