// The execution context: the input and output iterators over the parameter
// sets (or one empty set for a statement without parameters) and the output
// buffers attached for the length of an execution.
#include "ODBC/QueryManager/ExecutionContext.h"

#include "DSI/Core/IConnection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/InputParamSetIter.h"
#include "ODBC/QueryManager/OutputParamSetIter.h"
#include "ODBC/QueryManager/ParamValueConverter.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

#include <string>

using namespace Quarn::ODBC;
using namespace Quarn::DSI;

bool ParameterlessSetIter::Next()
{
    if (m_current >= m_setCount)
    {
        return false;
    }
    ++m_current;
    return true;
}

IParameterSet* ParameterlessSetIter::GetCurrentParameterSet()
{
    return ((0 == m_current) || (m_current > m_setCount)) ? nullptr : this;
}

void InputWarningListener::Post(const Quarn::Support::PostedDiagnostic& in_diagnostic)
{
    m_diagnostics.Post(in_diagnostic);
    if (!in_diagnostic.m_isError && (in_diagnostic.m_rowNumber > 0))
    {
        m_statuses.SetStatus(static_cast<quarn_uint32>(in_diagnostic.m_rowNumber), DSI_PARAM_SET_SUCCESS_WITH_INFO);
    }
}

ExecutionContext::ExecutionContext(SQLULEN in_arraySize, const SQLUSMALLINT* in_operations, bool in_hasParameters,
                                   SQLUSMALLINT* in_statusArray)
    : m_sets(in_arraySize, in_operations, in_hasParameters), m_statuses(in_statusArray, m_sets),
      m_inputs(m_sets.GetNumParameterSets()), m_outputs(m_sets.GetNumParameterSets())
{
}

ExecutionContext::~ExecutionContext() = default;

namespace
{
    Quarn::Support::quarn_wstring Number(quarn_uint32 in_value)
    {
        return Quarn::Support::quarn_wstring(std::to_string(in_value).c_str());
    }

    /// What became of the sets after the first failed one, for its note;
    /// empty where none after it ran (in_lastRun: the 0-based row of the
    /// last set that ran).
    Quarn::Support::quarn_wstring SetsAfterFirstFailed(const ParameterSetStatusSet& in_statuses,
                                                       DiagManager& io_diagnostics, quarn_uint32 in_total,
                                                       quarn_uint32 in_lastRun)
    {
        using Quarn::Support::quarn_wstring;
        quarn_uint32 row = 0;
        while ((row < in_total) && (SQL_PARAM_ERROR != in_statuses.GetEntry(row)))
        {
            ++row;
        }
        if (row >= in_lastRun)
        {
            // None after it ran: the note says so as the last run set's does.
            return quarn_wstring();
        }
        // Sets after a failed one may have run on and been written (a send of
        // rows answered each on its own): an application that resends from the
        // failed set on must learn it from the record a client shows alone.
        quarn_uint32 written = 0;
        quarn_uint32 unknown = 0;
        quarn_uint32 failed = 0;
        quarn_uint32 notRun = 0;
        for (quarn_uint32 after = row + 1; after < in_total; ++after)
        {
            const SQLUSMALLINT status = in_statuses.GetEntry(after);
            if ((SQL_PARAM_SUCCESS == status) || (SQL_PARAM_SUCCESS_WITH_INFO == status))
            {
                ++written;
            }
            else if (SQL_PARAM_UNUSED == status)
            {
                ++notRun;
            }
            else if ((SQL_PARAM_ERROR == status) && !in_statuses.IsOutcomeUnknown(after))
            {
                ++failed;
            }
            else
            {
                ++unknown;
            }
        }
        const quarn_uint32 count = in_total - row - 1;
        if (written == count)
        {
            return io_diagnostics.LoadText(u"ParamSetsAfterAllWritten", {});
        }
        if (0 == unknown)
        {
            return io_diagnostics.LoadText(u"ParamSetsAfterSomeWritten",
                                           {Number(count), Number(written), Number(failed), Number(notRun)});
        }
        return io_diagnostics.LoadText(u"ParamSetsAfterSomeUnknown",
                                       {Number(count), Number(written), Number(unknown), Number(failed), Number(notRun)});
    }
}

void ExecutionContext::NoteFailedSets(DiagManager& io_diagnostics) const
{
    using Quarn::Support::quarn_wstring;
    const quarn_uint32 total = m_sets.GetTotalNumParameterSets();
    if ((total < 2) || !m_statuses.AnyParameterSetFailed())
    {
        return;
    }
    // The sets after the last one that ran did not run.
    quarn_uint32 lastRun = 0;
    for (quarn_uint32 row = total; row > 0; --row)
    {
        if (SQL_PARAM_UNUSED != m_statuses.GetEntry(row - 1))
        {
            lastRun = row - 1;
            break;
        }
    }
    // A failed set whose writes were sent and cut off may have been
    // written: it is never counted among the sets not written, so that a
    // client that resumes after the sets it is told were written writes none
    // twice unknowingly.
    const quarn_wstring afterFirst = SetsAfterFirstFailed(m_statuses, io_diagnostics, total, lastRun);
    quarn_uint32 written = 0;
    quarn_uint32 unknown = 0;
    quarn_uint32 firstFailed = 0;
    for (quarn_uint32 row = 0; row < total; ++row)
    {
        const SQLUSMALLINT status = m_statuses.GetEntry(row);
        if ((SQL_PARAM_SUCCESS == status) || (SQL_PARAM_SUCCESS_WITH_INFO == status))
        {
            ++written;
            continue;
        }
        if (SQL_PARAM_ERROR != status)
        {
            continue;
        }
        const bool isUnknown = m_statuses.IsOutcomeUnknown(row);
        quarn_wstring note;
        if (0 == row)
        {
            note = io_diagnostics.LoadText(isUnknown ? u"ParamSetUnknownFirst" : u"ParamSetFailedFirst", {Number(total)});
        }
        else if (0 != unknown)
        {
            note = io_diagnostics.LoadText(
                isUnknown ? u"ParamSetUnknownAfterSomeUnknown" : u"ParamSetFailedAfterSomeUnknown",
                {Number(row + 1), Number(total), Number(row), Number(written), Number(unknown)});
        }
        else if (written == row)
        {
            note = io_diagnostics.LoadText(isUnknown ? u"ParamSetUnknownAfterWritten" : u"ParamSetFailedAfterWritten",
                                           {Number(row + 1), Number(total)});
        }
        else
        {
            note = io_diagnostics.LoadText(
                isUnknown ? u"ParamSetUnknownAfterSomeWritten" : u"ParamSetFailedAfterSomeWritten",
                {Number(row + 1), Number(total), Number(written), Number(row)});
        }
        unknown += isUnknown ? 1 : 0;
        if ((row == lastRun) && (row + 1 < total))
        {
            note += quarn_wstring(u" ") + io_diagnostics.LoadText(u"ParamSetsAfterNotRun", {});
        }
        else if ((0 == firstFailed) && (0 != afterFirst.GetLength()))
        {
            note += quarn_wstring(u" ") + afterFirst;
        }
        io_diagnostics.NoteRow(static_cast<quarn_signed_native>(row) + 1, note);
        firstFailed = (0 == firstFailed) ? row + 1 : firstFailed;
    }
    io_diagnostics.LeadWithNoteOf(static_cast<quarn_signed_native>(firstFailed));
}

void ExecutionContext::MakeParameterIterators(IConnection& in_connection, DiagManager& in_diagnostics,
                                              AppDescriptor& in_apd, ImplParamDescriptor& in_ipd, quarn_uint16 in_count,
                                              PreConvertedPushedParameterData* in_preConverted)
{
    m_apd = &in_apd;
    m_ipd = &in_ipd;
    m_inputWarnings = Quarn::Support::MakeAutoPtr<InputWarningListener>(in_diagnostics, m_statuses);
    m_parameterInputs = Quarn::Support::MakeAutoPtr<InputParamSetIter>(
        &in_connection, in_apd, in_ipd, in_count, m_sets,
        ParamValueConverter(m_inputWarnings.Get(), in_connection.GetSqlConverterFactory()), in_preConverted);
    m_parameterOutputs = Quarn::Support::MakeAutoPtr<OutputParamSetIter>(&in_connection, &in_diagnostics, &in_apd, in_ipd,
                                                              in_count, m_sets, m_statuses);
}

IParameterSetIter* ExecutionContext::GetInputs()
{
    return m_parameterInputs ? static_cast<IParameterSetIter*>(m_parameterInputs.Get()) : &m_inputs;
}

IParameterSetIter* ExecutionContext::GetOutputs()
{
    return m_parameterOutputs ? static_cast<IParameterSetIter*>(m_parameterOutputs.Get()) : &m_outputs;
}

void ExecutionContext::AttachOutputs()
{
    if (m_parameterOutputs)
    {
        m_parameterOutputs->SetAPD(m_apd);
        m_statuses.AttachStatusArray(m_ipd->GetHeader().GetArrayStatusPtr());
    }
}

void ExecutionContext::KeepChangedMarks()
{
    if (m_parameterInputs)
    {
        m_parameterInputs->GetInputParameterSet().KeepChangedMarks();
    }
    if (m_parameterOutputs)
    {
        m_parameterOutputs->GetOutputParameterSet().KeepChangedMarks();
    }
}

void ExecutionContext::DetachOutputs()
{
    if (m_parameterOutputs)
    {
        m_parameterOutputs->SetAPD(nullptr);
    }
}
