// The output walk: when the data store leaves a set, its output values
// converted into the application's buffers and the outcome of each recorded.
#include "ODBC/QueryManager/OutputParamSetIter.h"

#include "DSI/Core/IConnection.h"
#include "ODBC/DataProcessing/FixedWidthOutputConverter.h"
#include "ODBC/DataProcessing/LengthBuffer.h"
#include "ODBC/DataProcessing/VariableWidthCellConverter.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace OutputParamSetIterDetail
{
    /// A character or binary value into a character or binary buffer goes in parts.
    bool IsVariableWidth(const SqlTypeMetadata& in_sqlType, quarn_int16 in_cType)
    {
        // Both sides must be of variable width: an integer column read as SQL_C_CHAR, or text read
        // into a number, goes to the fixed-width converter.
        return in_sqlType.IsCharacterOrBinaryType() &&
               ((SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType) || (SQL_C_BINARY == in_cType));
    }

    // Turns a conversion's outcome into diagnostics. A missing indicator for a null throws and so
    // ends the set's delivery, while a truncation only posts a warning and lets the remaining
    // parameters go on.
    void HandleConversionResult(quarn_int32 in_kind, quarn_signed_native in_row, quarn_uint16 in_parameter,
                                DiagManager* in_diagManager)
    {
        switch (in_kind)
        {
            case OUTPUT_DATA_COMPLETE:
                return;
            case OUTPUT_DATA_NULL_WITHOUT_INDICATOR:
                QUARN_THROW(ErrorException(DIAG_INDICATOR_VAR_REQD, ODBC_ERROR, u"NullIndPtrNotSupplied", in_row,
                                           in_parameter));
            case OUTPUT_DATA_TRUNCATED:
                in_diagManager->PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn", {},
                                            in_row, in_parameter);
                return;
            default:
                QUARN_INVALID_ENUM(in_kind);
        }
    }
}

using namespace OutputParamSetIterDetail;

OutputParamSetIter::OutputParamSetIter(DSI::IConnection* in_connection, DiagManager* in_diagManager,
                                       AppDescriptor* in_apd, ImplParamDescriptor& in_ipd, quarn_uint16 in_count,
                                       ParameterSets& in_sets, ParameterSetStatusSet& in_statuses)
    : m_connection(in_connection),
      m_set(in_ipd, in_count, *in_connection->GetSqlDataFactory()),
      m_diagManager(in_diagManager),
      m_statuses(in_statuses),
      m_sets(in_sets),
      m_iterator(in_sets, false),
      m_converters(in_count)
{
    // Comes after all members are built, since SetAPD walks both the converters and the sources of
    // m_set.
    SetAPD(in_apd);
}

OutputParamSetIter::~OutputParamSetIter() = default;

// Pairs each source with its record once, so that Next need not look them up for each set. The
// pairs are plain pointers into the descriptor, so call this again when the descriptor changes.
// Null detaches it, after which Next aborts until another is set.
void OutputParamSetIter::SetAPD(AppDescriptor* in_apd)
{
    // The converters were built for the buffers of the former descriptor, and a parameter may now
    // need the other kind.
    for (Converter& converter : m_converters)
    {
        converter.m_variable.Reset();
        converter.m_fixed.Reset();
    }
    m_apd = in_apd;
    m_deliveries.clear();
    if (nullptr == m_apd)
    {
        return;
    }
    for (const AutoPtr<ExecuteParamSource>& source : m_set.GetSources())
    {
        AppDescriptorRecord* record = m_apd->FindRecord(source->GetParameterNumber());
        // A parameter without a record is left out and simply gets no output; the input walk
        // treats the same case as an error.
        if (nullptr != record)
        {
            m_deliveries.emplace_back(source.Get(), record);
        }
    }
}

// Delivery runs one set behind. Starting with nothing pending and two sets, the first call only
// steps to set one, the second delivers set one and steps to set two, and the third delivers set
// two and returns false. The last set's outputs therefore arrive only if the caller goes on until
// false.
bool OutputParamSetIter::Next()
{
    if (nullptr == m_apd)
    {
        quarn_abort(__func__, __FILE__, __LINE__, "%s", "APD not set!");
    }
    try
    {
        if (m_pending)
        {
            for (auto& delivery : m_deliveries)
            {
                // m_row is still the row of the set being left, as the iterator overwrites it only
                // after delivery.
                delivery.second->SetOffset(m_apd->GetBindType(), m_apd->GetCapturedBindOffset(), m_row + 1);
            }
            DeliverOutputs();
        }
    }
    catch (...)
    {
        // The status goes in before the number advances, or the error would land on the following
        // set. The walk then steps on before rethrowing, so that another call continues with the
        // next set instead of delivering the failed one again.
        m_statuses.SetStatus(m_set.GetCurrentSetNumber(), DSI::DSI_PARAM_SET_ERROR);
        m_set.AdvanceSetNumber();
        m_pending = m_iterator.GetNextParameterSet(m_row);
        throw;
    }
    m_set.AdvanceSetNumber();
    m_pending = m_iterator.GetNextParameterSet(m_row);
    return m_pending;
}

// Writes the current set's values in source order and expects Next to have placed the records on
// its row. A throw leaves the buffers already written as they are and the later ones untouched.
void OutputParamSetIter::DeliverOutputs()
{
    const quarn_uint32 set = m_set.GetCurrentSetNumber();
    // Diagnostics and SetRowNumber take a signed row. A set number above 2147483647 would not fit
    // in 32 bits, so -2 goes in its place.
    const quarn_signed_native row = (set > 2147483647U) ? -2 : static_cast<quarn_signed_native>(set);
    for (auto& delivery : m_deliveries)
    {
        ExecuteParamSource& source = *delivery.first;
        AppDescriptorRecord& record = *delivery.second;
        const quarn_uint16 parameter = source.GetParameterNumber();
        SQLLEN* indicator = record.GetIndicatorAddress();
        SQLLEN* length = record.GetOctetLengthAddress();
        SqlCData* target = record.GetTargetValue();

        if (nullptr == target->GetDataPointer())
        {
            // Having no buffer is accepted only if the indicator already holds SQL_NULL_DATA; the
            // parameter is then passed over.
            if ((nullptr != indicator) && (SQL_NULL_DATA == LoadLength(indicator)))
            {
                continue;
            }
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen", row,
                                       parameter));
        }
        if ((DSI::DSI_PARAM_INPUT_OUTPUT == source.GetParameterType()) && !source.IsOutputRequested())
        {
            // The data store did not write it (a marker of a query or an
            // INSERT, which SQLSetParam binds as input/output): the buffer
            // and its length keep their input, which a NULL written over
            // them would turn into a NULL for the next execution.
            continue;
        }

        // Asked for anew on each set, because the kept converter must be pointed at the value this
        // set uses.
        SqlData* value = &source.GetValue();
        const quarn_int16 cType = target->GetMetadata()->GetCType();
        Converter& converter = m_converters[parameter - 1];
        // A converter is built at a parameter's first delivery and kept for later sets. Its kind
        // then stays fixed until SetAPD drops it.
        if (!converter.m_variable && !converter.m_fixed)
        {
            if (IsVariableWidth(*value->GetMetadata(), cType))
            {
                converter.m_variable.Reset(
                    new VariableWidthCellConverter(m_connection, m_diagManager, parameter, value));
            }
            else
            {
                converter.m_fixed.Reset(new FixedWidthOutputConverter(m_connection, m_diagManager, parameter, value));
            }
        }
        else if (converter.m_variable)
        {
            converter.m_variable->ResetSqlData(value);
            // This converter hands out its data in parts, so it must go back to the start for the
            // new value.
            converter.m_variable->Restart();
        }
        else
        {
            converter.m_fixed->ResetSqlData(value);
        }

        quarn_int32 kind = OUTPUT_DATA_COMPLETE;
        if (converter.m_variable)
        {
            VariableWidthCellConverter& variable = *converter.m_variable;
            // The strategy depends on the C type alone and is replaced only when that differs.
            if ((nullptr == variable.GetStrategy()) || (variable.GetStrategy()->GetCType() != cType))
            {
                variable.SetOutputStrategy(cType);
            }
            // The target goes in after the choice above, as a replaced strategy would not have it.
            variable.GetStrategy()->SetTarget(target);
            variable.SetRowNumber(static_cast<quarn_int32>(row));
            kind = variable.Convert(length, indicator);
        }
        else
        {
            converter.m_fixed->SetTarget(target);
            kind = converter.m_fixed->Convert(length, indicator, row);
        }
        HandleConversionResult(kind, row, parameter, m_diagManager);
    }
}
