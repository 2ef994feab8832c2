// The parameter set's sources: one per IPD record of the side's direction
// (input/output parameters on both sides), handed out in parameter order.
#include "ODBC/QueryManager/ParameterSet.h"

#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;

// Builds the sources for one side of an execution and hands them out in order. The constructor
// walks parameters 1 to in_count and creates an ExecuteParamSource for each whose direction
// belongs to the requested side. The set owns these sources, and GetParameters only lends raw
// pointers to them. Building a source can clear its record's changed mark, which KeepChangedMarks
// puts back from what the source remembered.
ParameterSet::ParameterSet(ImplParamDescriptor& in_ipd, quarn_uint16 in_count, bool in_forInput,
                           Support::SqlDataFactory& in_dataFactory)
    : m_ipd(in_ipd), m_count(in_count)
{
    for (quarn_uint16 parameter = 1; parameter <= in_count; ++parameter)
    {
        ImplParamDescriptorRecord* record = m_ipd.FindRecord(parameter);
        if (nullptr == record)
        {
            QUARN_THROW(ODBCInternalException(u"DescRecNotFound"));
        }
        const SQLSMALLINT type = record->GetParameterType();
        const bool wanted = (SQL_PARAM_INPUT_OUTPUT == type) ||
                            (in_forInput ? (SQL_PARAM_INPUT == type) : (SQL_PARAM_OUTPUT == type));
        if (wanted)
        {
            m_sources.emplace_back(new ExecuteParamSource(*record, parameter, in_forInput, in_dataFactory));
        }
    }
}

ParameterSet::~ParameterSet() = default;

void ParameterSet::GetParameters(std::vector<Quarn::DSI::IParameterSource*>& out_parameters)
{
    out_parameters.clear();
    out_parameters.reserve(m_sources.size());
    for (const Quarn::Support::AutoPtr<ExecuteParamSource>& source : m_sources)
    {
        out_parameters.push_back(source.Get());
    }
}

// Restores the mark on the IPD record for each source that saw a change, so sources built later
// report the new description again. The record is looked up afresh by number and skipped if it is
// no longer there.
void ParameterSet::KeepChangedMarks()
{
    for (const Quarn::Support::AutoPtr<ExecuteParamSource>& source : m_sources)
    {
        ImplParamDescriptorRecord* record = m_ipd.FindRecord(source->GetParameterNumber());
        if (source->IsMetadataChanged() && (nullptr != record))
        {
            record->MarkChanged();
        }
    }
}
