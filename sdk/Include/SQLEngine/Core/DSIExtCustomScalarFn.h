// DSIExtCustomScalarFn: a scalar function that the data engine supplies
// beside the engine's own. The engine reads its name and the types of its
// inputs and result, and asks it again for the result type when the types of
// a call's arguments change. At execution the engine's node (ETCustomFn)
// hands it the call's parameter values, lets it compute, and reads the result
// back, in pieces when the caller asks so.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    using Support::quarn_wstring;
    class DSIExtInputParameterValue;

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

        /// Computes the result for the current row: one parameter value per
        /// declared input, in order, each holding its argument node and a
        /// request of the input's type (RetrieveValue reads the argument).
        /// The default refuses with "FuncNotSupported".
        virtual void Execute(const std::vector<DSIExtInputParameterValue*>& in_parameters);

        /// Writes the computed result, from in_offset bytes on and at most
        /// in_maxSize bytes long (-1: all of it), into out_data; true when
        /// more of it remains. The default refuses with "FuncNotSupported".
        virtual bool RetrieveData(Support::SqlData* out_data, quarn_int64 in_offset, quarn_int64 in_maxSize);

    protected:
        ~DSIExtCustomScalarFn() override = default;
    };
}
}
