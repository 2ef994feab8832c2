// ExecutionContext: what the data store's executor receives with every
// execution: the iterators over the application's input and output
// parameter sets and the status set in which it records how each set went.
// A statement without parameters executes once whatever the array size;
// its one set carries no parameter sources.
#pragma once

#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Core/IParameterSet.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}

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

    class AppDescriptor;
    class ImplParamDescriptor;
    class InputParamSetIter;
    class OutputParamSetIter;
    class PreConvertedPushedParameterData;

    /// The listener of one execution's input conversions: each warning goes
    /// to the statement's diagnostics and marks its set as a success with
    /// information (a later plain success of the data store keeps that).
    class InputWarningListener : public Support::IWarningListener
    {
    public:
        InputWarningListener(DiagManager& in_diagnostics, ParameterSetStatusSet& in_statuses)
            : m_diagnostics(in_diagnostics), m_statuses(in_statuses)
        {
        }

        void Post(const Support::PostedDiagnostic& in_diagnostic) override;
        Support::quarn_string GetLocale() override { return m_diagnostics.GetLocale(); }
        void SetLocale(const Support::quarn_string& in_locale) override { m_diagnostics.SetLocale(in_locale); }

    private:
        DiagManager& m_diagnostics;
        ParameterSetStatusSet& m_statuses;
    };

    /// One execution's parameter sets: the application's rows (array size and
    /// operation array of the APD), the statuses (in the IPD's status array
    /// when it has one) and the input and output iterators.  It maps the data
    /// store's set numbers to application rows for the diagnostics.
    struct ExecutionContext : public IParameterSetMapper
    {
        ExecutionContext(SQLULEN in_arraySize, const SQLUSMALLINT* in_operations, bool in_hasParameters,
                         SQLUSMALLINT* in_statusArray);
        ~ExecutionContext() override;

        ExecutionContext(const ExecutionContext&) = delete;
        ExecutionContext& operator=(const ExecutionContext&) = delete;

        /// A statement with parameters: iterators over the application's
        /// buffers of parameters 1..in_count (the caller holds the APD's and
        /// the IPD's locks and has captured the bind offset).
        void MakeParameterIterators(DSI::IConnection& in_connection, DiagManager& in_diagnostics,
                                    AppDescriptor& in_apd, ImplParamDescriptor& in_ipd, quarn_uint16 in_count,
                                    PreConvertedPushedParameterData* in_preConverted = nullptr);

        DSI::IParameterSetIter* GetInputs();
        DSI::IParameterSetIter* GetOutputs();

        /// Output values reach the application's buffers only while the data
        /// store moves through its results: attach around each move.
        void AttachOutputs();
        void DetachOutputs();

        /// The execution failed: the descriptions it would have handed the
        /// data engine stay marked changed for the next one.
        void KeepChangedMarks();

        /// Over an array of two or more sets, each failed set's records say
        /// which set of how many it is, how many of the sets before it were
        /// written and whether the sets after it ran, as the statuses do.
        void NoteFailedSets(DiagManager& io_diagnostics) const;

        quarn_signed_native MapDSIIParameterSetToApplicationParameterSet(quarn_signed_native in_set) override
        {
            return m_sets.MapDSIIParameterSetToApplicationParameterSet(in_set);
        }

        ParameterSets m_sets;
        ParameterSetStatusSet m_statuses;
        ParameterlessSetIter m_inputs;
        ParameterlessSetIter m_outputs;
        Support::AutoPtr<InputWarningListener> m_inputWarnings;
        Support::AutoPtr<InputParamSetIter> m_parameterInputs;
        Support::AutoPtr<OutputParamSetIter> m_parameterOutputs;
        AppDescriptor* m_apd = nullptr;
        ImplParamDescriptor* m_ipd = nullptr;
    };
}
}
