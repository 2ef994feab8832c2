// The input walk: on each parameter set the input values converted (or taken
// from the values converted at execution time), a failure described by its
// parameter and row.
#include "ODBC/QueryManager/InputParamSetIter.h"

#include <exception>

#include "DSI/Core/IConnection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace InputParamSetIterDetail
{
    /// The text of the exception being handled, for the trace.
    std::string DescribeInputFailure()
    {
        try
        {
            // This works only while an exception is being handled, so call it from a catch block;
            // a bare throw with nothing in flight ends the program through std::terminate.
            throw;
        }
        catch (const ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsAnsiString(ENC_UTF8);
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        catch (...)
        {
            return "unknown exception";
        }
    }

    [[noreturn]] void AbortOnUnexpectedInputFailure()
    {
        // The text is taken from the exception in flight, so this too must be called from inside a
        // catch block.
        const std::string text = DescribeInputFailure();
        quarn_abort(__func__, __FILE__, __LINE__, "Unexpected exception occurred: %s", text.c_str());
    }
}

using namespace InputParamSetIterDetail;

// The connection is dereferenced while the members are built, so it must not be null.
// in_preConverted may be null, and both of its users test for that.
InputParamSetIter::InputParamSetIter(DSI::IConnection* in_connection, AppDescriptor& in_apd,
                                     ImplParamDescriptor& in_ipd, quarn_uint16 in_count, ParameterSets& in_sets,
                                     ParamValueConverter&& in_converter,
                                     PreConvertedPushedParameterData* in_preConverted)
    : m_connection(in_connection),
      m_apd(in_apd),
      m_set(in_ipd, in_count, *in_connection->GetSqlDataFactory()),
      m_sets(in_sets),
      m_iterator(in_sets, false),
      m_preConverted(in_preConverted),
      m_converter(std::move(in_converter)),
      m_count(in_count)
{
}

InputParamSetIter::~InputParamSetIter() = default;

// The set number advances before the values are pulled, because ConvertOne reads it to name the
// failing set in its errors. The row from the iterator is a separate count: raised by one, it
// places the application's buffers.
bool InputParamSetIter::Next()
{
    quarn_uint32 row = 0;
    if (!m_iterator.GetNextParameterSet(row))
    {
        return false;
    }
    m_set.AdvanceSetNumber();
    PullInput(row + 1);
    return true;
}

void InputParamSetIter::PullInput(quarn_uint32 in_row)
{
    const auto& sources = m_set.GetSources();
    // Declared outside the try so that the handler knows how far the walk got.
    size_t index = 0;
    try
    {
        for (; index < sources.size(); ++index)
        {
            ExecuteParamSource& source = *sources[index];
            const quarn_uint16 parameter = source.GetParameterNumber();
            AppDescriptorRecord* record = m_apd.FindRecord(parameter);
            if (nullptr == record)
            {
                QUARN_THROW(ODBCInternalException(u"DescRecNotFound"));
            }
            // The record must point at this row before ConvertOne reads its data, length and
            // indicator addresses, or it would read those of another row.
            record->SetOffset(m_apd.GetBindType(), m_apd.GetCapturedBindOffset(), in_row);
            ConvertOne(source, *record, parameter);
        }
    }
    catch (...)
    {
        try
        {
            const std::string text = DescribeInputFailure();
            QUARN_LOG_ERROR(m_connection->GetLog(), "Quarn::ODBC", "InputParamSetIter", "PullInput", "%s",
                            text.c_str());
        }
        catch (...)
        {
            // A trace that fails is not the application's failure.
        }
        try
        {
            // The parameters from the failed one on have not taken their stored values for this
            // set. Dropping them keeps each parameter's values in step with the sets. With three
            // parameters and a failure at index 1, parameters 2 and 3 are skipped, while parameter
            // 1 has already been dealt with.
            SkipPreConverted(index, in_row);
        }
        catch (...)
        {
            // If the skip itself fails, the stored values no longer match the sets and later sets
            // could get wrong ones, so the process stops.
            AbortOnUnexpectedInputFailure();
        }
        QUARN_LOG_ERROR(m_connection->GetLog(), "Quarn::ODBC", "InputParamSetIter", "PullInput", "%s",
                        "Rethrowing current exception");
        // The inner handlers have ended by now, so this passes on the conversion failure that
        // started it all.
        throw;
    }
}

// Consumes, without using them, the stored values that the rest of this set would have taken. The
// failed parameter counts as not taken, since a failure while taking a stored value aborts in
// ConvertOne.
void InputParamSetIter::SkipPreConverted(size_t in_failed, quarn_uint32 in_row)
{
    if (nullptr == m_preConverted)
    {
        return;
    }
    const auto& sources = m_set.GetSources();
    for (size_t index = in_failed; index < sources.size(); ++index)
    {
        const quarn_uint16 parameter = sources[index]->GetParameterNumber();
        if (!m_preConverted->HasContext(parameter))
        {
            continue;
        }
        AppDescriptorRecord* record = m_apd.FindRecord(parameter);
        if (nullptr == record)
        {
            // PullInput reports a missing record as an error; here it is passed over, as a throw
            // would end in the abort.
            continue;
        }
        record->SetOffset(m_apd.GetBindType(), m_apd.GetCapturedBindOffset(), in_row);
        SQLLEN indicatorCopy = 0;
        SQLLEN lengthCopy = 0;
        const SQLLEN* indicator = AppDescriptorRecord::CopyLength(record->GetIndicatorAddress(), indicatorCopy);
        const SQLLEN* length = AppDescriptorRecord::CopyLength(record->GetOctetLengthAddress(), lengthCopy);
        // This must agree with Convert about which values come from execution time. A null
        // indicator wins over a data-at-execution length: such a parameter is a plain null, takes
        // no stored value and so has none to skip.
        const bool atExec = ((nullptr == indicator) || (SQL_NULL_DATA != *indicator)) && (nullptr != length) &&
                            ParamValueConverter::IsDataAtExecution(*length);
        if (atExec)
        {
            m_preConverted->SkipNextConvertedValue(parameter);
        }
    }
}

// A value ends in one of three ways: converted now from the buffer, taken from the values
// converted at execution time, or marked as pushed because it is not here yet.
void InputParamSetIter::ConvertOne(ExecuteParamSource& in_source, AppDescriptorRecord& in_record,
                                   quarn_uint16 in_parameter)
{
    SqlCData& cValue = *in_record.GetTargetValue();
    SqlData& value = in_source.SelectValue(*cValue.GetMetadata());
    // The marks are cleared first, so that a null, default or pushed state from an earlier set
    // does not stick to this one.
    value.SetNull(false);
    in_source.SetPushed(false);
    in_source.SetDefault(false);

    SQLLEN indicatorCopy = 0;
    SQLLEN lengthCopy = 0;
    const SQLLEN* indicator = AppDescriptorRecord::CopyLength(in_record.GetIndicatorAddress(), indicatorCopy);
    const SQLLEN* length = AppDescriptorRecord::CopyLength(in_record.GetOctetLengthAddress(), lengthCopy);
    const quarn_uint32 set = m_set.GetCurrentSetNumber();
    // The indicator announces a value but there is no buffer. Convert would read a missing buffer
    // with an indicator present as a null, so an indicator of 5 without a buffer would silently
    // store NULL.
    if ((nullptr == cValue.GetDataPointer()) && (nullptr != indicator) &&
        ((*indicator >= 0) || (SQL_NTS == *indicator)))
    {
        ParamValueConverter::ThrowInvalidUseOfNullPointerException(set, in_parameter);
    }
    bool isDefault = false;
    if (m_converter.Convert(length, indicator, cValue, set, in_parameter, value, isDefault))
    {
        in_source.SetDefault(isDefault);
        return;
    }
    // Convert returned false, which it does only for a data-at-execution value.
    if ((nullptr != m_preConverted) && m_preConverted->HasContext(in_parameter))
    {
        try
        {
            if (!m_preConverted->GetNextConvertedValue(in_parameter, value))
            {
                // A false return stands for a default parameter, not for a failure.
                in_source.SetDefault(true);
            }
        }
        catch (...)
        {
            AbortOnUnexpectedInputFailure();
        }
        return;
    }
    in_source.SetPushed(true);
}
