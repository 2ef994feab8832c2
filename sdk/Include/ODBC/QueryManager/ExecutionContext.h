// ExecutionContext: what the data store's executor receives with every
// execution: the iterators over the application's input and output
// parameter sets and the status set in which it records how each set went.
// A statement without parameters still executes once per application
// parameter set; the sets then carry no parameter sources.
#pragma once

#include <vector>

#include "DSI/IParameterSet.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "ODBC/QueryManager/ParameterSets.h"

namespace Quarn
{
namespace ODBC
{
    /// The parameter sets of a statement whose sets carry no parameters.
    class ParameterlessSetIter : public DSI::IParameterSetIter, private DSI::IParameterSet
    {
    public:
        explicit ParameterlessSetIter(quarn_uint32 in_setCount) : m_setCount(in_setCount) {}

        bool Next() override;
        DSI::IParameterSet* GetCurrentParameterSet() override;
        quarn_uint32 GetCurrentParameterSetNumber() override { return m_current; }
        quarn_uint32 GetParameterSetCount() override { return m_setCount; }
        bool IsEmpty() override { return 0 == m_setCount; }

    private:
        void GetParameters(std::vector<DSI::IParameterSource*>& out_parameters) override { out_parameters.clear(); }
        quarn_uint16 GetParameterCount() override { return 0; }

        quarn_uint32 m_setCount;
        quarn_uint32 m_current = 0;
    };

    struct ExecutionContext
    {
        explicit ExecutionContext(quarn_uint32 in_setCount)
            : m_sets(in_setCount, nullptr, true), m_statuses(nullptr, m_sets), m_inputs(in_setCount),
              m_outputs(in_setCount)
        {
        }

        ParameterSets m_sets;
        ParameterSetStatusSet m_statuses;
        ParameterlessSetIter m_inputs;
        ParameterlessSetIter m_outputs;
    };
}
}
