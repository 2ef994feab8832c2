// DSIExtProcedure: a stored procedure of the data engine as the SQL engine
// calls it: its declared parameters, its name and its results.
#pragma once

#include <vector>

#include "SQLEngine/Core/DSIExtParameterMetadata.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class IResults;
}

namespace SQLEngine
{
    class DSIExtInputParameterValue;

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

        // What a call runs. Execute takes one input value per parameter
        // position the call fills, in position order, valid during the call
        // only; its results are then GetResults'. A procedure that cannot run
        // keeps the default, which refuses with the invalid-operation error
        // "Execute". Close ends a call (the default does nothing).
        virtual void Execute(const std::vector<DSIExtInputParameterValue*>& in_inputs);
        virtual void Close() {}

        /// Empty by default: a procedure without catalog or schema.
        virtual void GetCatalogName(quarn_wstring& out_name) { out_name = quarn_wstring(); }
        virtual void GetSchemaName(quarn_wstring& out_name) { out_name = quarn_wstring(); }

    protected:
        ~DSIExtProcedure() override = default;
    };
}
}
