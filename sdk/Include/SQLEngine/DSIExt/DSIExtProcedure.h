// DSIExtProcedure: a stored procedure of the data engine as the SQL engine
// calls it: its declared parameters, its name and its results.
#pragma once

#include <vector>

#include "SQLEngine/DSIExt/DSIExtParameterMetadata.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class IResults;
}

namespace SQLEngine
{
    class DSIExtProcedure : public Support::UnsafeSharedObject
    {
    public:
        /// The declarations in declaration order (the return value first when
        /// there is one), or null when the procedure reports none.
        virtual const std::vector<DSIExtParameterMetadata*>* GetParameters() = 0;

        virtual void GetName(quarn_wstring& out_name) = 0;

        /// The procedure's result sets.
        virtual DSI::IResults* GetResults() = 0;

        virtual bool HasReturnValue() = 0;

    protected:
        ~DSIExtProcedure() override = default;
    };
}
}
