// ExecutionContext: what the data store's executor receives with every
// execution: the iterators over the application's input and output
// parameter sets and the status set in which it records how each set went.
// A statement without parameters executes once whatever the array size;
// its one set carries no parameter sources.
#pragma once

#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/IParameterSet.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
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

    /// One execution's parameter sets: the application's rows (array size and
    /// operation array of the APD), the statuses (in the IPD's status array
    /// when it has one) and the input and output iterators.  It maps the data
    /// store's set numbers to application rows for the diagnostics.
    struct ExecutionContext : public IParameterSetMapper
    {
        ExecutionContext(SQLULEN in_arraySize, const SQLUSMALLINT* in_operations, bool in_hasParameters,
                         SQLUSMALLINT* in_statusArray)
            : m_sets(in_arraySize, in_operations, in_hasParameters), m_statuses(in_statusArray, m_sets),
              m_inputs(m_sets.GetNumParameterSets()), m_outputs(m_sets.GetNumParameterSets())
        {
        }

        quarn_signed_native MapDSIIParameterSetToApplicationParameterSet(quarn_signed_native in_set) override
        {
            return m_sets.MapDSIIParameterSetToApplicationParameterSet(in_set);
        }

        ParameterSets m_sets;
        ParameterSetStatusSet m_statuses;
        ParameterlessSetIter m_inputs;
        ParameterlessSetIter m_outputs;
    };
}
}
