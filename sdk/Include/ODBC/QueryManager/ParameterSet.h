// The parameter set an iterator stands on: one execution source per
// parameter that the iterator's side handles, made over the implementation
// parameter records.  InputParameterSet holds the input and input/output
// parameters, OutputParameterSet the output and input/output ones, so an
// input/output parameter has a source in each.  The current set number is
// raised by the owning iterator.
#pragma once

#include <vector>

#include "DSI/Core/IParameterSet.h"
#include "ODBC/QueryManager/ParameterSources.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace Support
{
    class SqlDataFactory;
}

namespace ODBC
{
    class ImplParamDescriptor;

    class ParameterSet : public DSI::IParameterSet
    {
    public:
        ~ParameterSet() override;

        void GetParameters(std::vector<DSI::IParameterSource*>& out_parameters) override;
        quarn_uint16 GetParameterCount() override { return m_count; }

        const std::vector<Support::AutoPtr<ExecuteParamSource>>& GetSources() const { return m_sources; }
        bool IsEmpty() const { return m_sources.empty(); }

        quarn_uint32 GetCurrentSetNumber() const { return m_current; }
        void AdvanceSetNumber() { ++m_current; }

        /// After a failed execution: the records whose change these sources
        /// carried are marked changed again, so that the next execution
        /// hands the data engine their descriptions once more.
        void KeepChangedMarks();

    protected:
        /// Records 1..in_count must exist ("DescRecNotFound" otherwise).
        ParameterSet(ImplParamDescriptor& in_ipd, quarn_uint16 in_count, bool in_forInput,
                     Support::SqlDataFactory& in_dataFactory);

    private:
        ImplParamDescriptor& m_ipd;
        std::vector<Support::AutoPtr<ExecuteParamSource>> m_sources;
        quarn_uint16 m_count;
        quarn_uint32 m_current = 0;
    };

    class InputParameterSet final : public ParameterSet
    {
    public:
        InputParameterSet(ImplParamDescriptor& in_ipd, quarn_uint16 in_count, Support::SqlDataFactory& in_dataFactory)
            : ParameterSet(in_ipd, in_count, true, in_dataFactory)
        {
        }
    };

    class OutputParameterSet final : public ParameterSet
    {
    public:
        OutputParameterSet(ImplParamDescriptor& in_ipd, quarn_uint16 in_count,
                           Support::SqlDataFactory& in_dataFactory)
            : ParameterSet(in_ipd, in_count, false, in_dataFactory)
        {
        }
    };
}
}
