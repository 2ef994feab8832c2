// The parameter sources' answers: every description field read from the IPD
// record (or the data engine's own description under automatic population),
// and the values handed over in the input and output phases.
#include "ODBC/QueryManager/ParameterSources.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "DSI/Core/DSIException.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace
{
    // Answers questions about one parameter from its IPD record and supplies the value objects
    // that data passes through. The base reads the description, with two branches built on it: one
    // lets the data engine write the description but has no value, the other holds values and
    // refuses description writes. The value branch splits again into sources for execution, which
    // are tied to an input or output side, and sources for pushed data. The record's changed mark
    // is shared by all sources of a parameter, so the order in which they are built matters. Calls
    // that do not fit the phase end in an exception.
    template <typename TException>
    [[noreturn]] void Refuse(const char16_t* in_key)
    {
        QUARN_THROW(TException(DIAG_GENERAL_ERROR, ODBC_ERROR, quarn_wstring(in_key)));
    }

    /// The failure in flight as the data store sees a failure of a callback.
    [[noreturn]] void RethrowAsCallbackException()
    {
        // Works only inside a catch block, because it picks up the exception being handled. State,
        // message, row and column carry over to the new exception.
        const ErrorException error = ErrorException::GetCurrentExceptionAsErrorException();
        QUARN_THROW(DSI::CallbackException(error.GetDiagState(), error.GetLocalizableDiagnostic(),
                                           error.GetRowNumber(), error.GetColumnNumber()));
    }
}

// ---- ImplParamSource ----

ImplParamSource::ImplParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number)
    : m_record(in_record), m_number(in_number), m_isMetadataChanged(in_record.IsChanged())
{
}

ImplParamSource::~ImplParamSource() = default;

// Reads a numeric field of the record, with any failure turned into a callback exception. Fields
// differ in width: case sensitivity is an SQLINTEGER, and the others read through here are
// SQLSMALLINT.
SQLLEN ImplParamSource::ReadField(SQLSMALLINT in_field)
{
    try
    {
        SQLLEN buffer = 0;
        m_record.GetField(nullptr, in_field, &buffer, sizeof(buffer), nullptr, false);
        if (SQL_DESC_CASE_SENSITIVE == in_field)
        {
            SQLINTEGER value = 0;
            // The field is written at the start of the buffer, so its leading bytes are copied out
            // at the field's own width. Using the whole SQLLEN as the value would go wrong on a
            // big-endian machine.
            std::memcpy(&value, &buffer, sizeof(value));
            return value;
        }
        SQLSMALLINT value = 0;
        std::memcpy(&value, &buffer, sizeof(value));
        return value;
    }
    catch (...)
    {
        RethrowAsCallbackException();
    }
}

DSI::DSIParameterType ImplParamSource::GetParameterType()
{
    const SQLLEN type = ReadField(SQL_DESC_PARAMETER_TYPE);
    switch (type)
    {
        case SQL_PARAM_INPUT:
        case SQL_PARAM_INPUT_OUTPUT:
        case SQL_PARAM_OUTPUT:
            // The cast relies on the DSI enumerators for these three directions having the same
            // values as the ODBC constants.
            return static_cast<DSI::DSIParameterType>(type);
        default:
            Refuse<DSI::CallbackException>(u"InvalidParameterType");
    }
}

quarn_int16 ImplParamSource::GetSQLType()
{
    return m_record.GetMetadata().GetSqlType();
}

bool ImplParamSource::IsUnsigned()
{
    return m_record.GetMetadata().IsUnsigned();
}

// Hands out the record's own metadata and not a copy, so a change made through the pointer changes
// the description.
SqlTypeMetadata* ImplParamSource::GetMetadata()
{
    return &m_record.GetMetadata();
}

quarn_int32 ImplParamSource::GetIntervalPrecision()
{
    const quarn_uint32 value = m_record.GetMetadata().GetLengthOrIntervalPrecision();
    // Length and interval precision share one unsigned slot. A large length that GetLength can
    // return does not fit the signed result here and is refused.
    if (value > static_cast<quarn_uint32>(INT32_MAX))
    {
        QUARN_THROW(ErrorException(DIAG_NUMERIC_VAL_OUT_OF_RANGE, SUPPORT_ERROR, u"NumericValOutOfRange"));
    }
    return static_cast<quarn_int32>(value);
}

quarn_uint32 ImplParamSource::GetLength()
{
    return m_record.GetMetadata().GetLengthOrIntervalPrecision();
}

const quarn_wstring& ImplParamSource::GetName()
{
    return m_record.GetName();
}

quarn_int32 ImplParamSource::GetNumPrecRadix()
{
    return m_record.GetMetadata().GetNumPrecRadix();
}

quarn_int16 ImplParamSource::GetPrecision()
{
    return m_record.GetMetadata().GetPrecision();
}

quarn_int16 ImplParamSource::GetScale()
{
    return m_record.GetMetadata().GetScale();
}

EncodingType ImplParamSource::GetEncoding()
{
    return m_record.GetMetadata().GetEncoding();
}

quarn_int16 ImplParamSource::IsNullable()
{
    const SQLLEN value = ReadField(SQL_DESC_NULLABLE);
    // The range test works because SQL_NO_NULLS, SQL_NULLABLE and SQL_NULLABLE_UNKNOWN are the
    // consecutive values 0, 1 and 2.
    if ((value < SQL_NO_NULLS) || (value > SQL_NULLABLE_UNKNOWN))
    {
        Refuse<DSI::CallbackException>(u"DescFieldNotRecg");
    }
    return static_cast<quarn_int16>(value);
}

bool ImplParamSource::IsCaseSensitive()
{
    const SQLLEN value = ReadField(SQL_DESC_CASE_SENSITIVE);
    if ((SQL_FALSE != value) && (SQL_TRUE != value))
    {
        Refuse<DSI::CallbackException>(u"DescFieldNotRecg");
    }
    return SQL_TRUE == value;
}

bool ImplParamSource::IsUnnamed()
{
    const SQLLEN value = ReadField(SQL_DESC_UNNAMED);
    if ((SQL_NAMED != value) && (SQL_UNNAMED != value))
    {
        Refuse<DSI::CallbackException>(u"DescFieldNotRecg");
    }
    return SQL_UNNAMED == value;
}

// Character and binary lengths are derived from the column length, and other types use the octet
// length stored in the metadata. A wide length of 10 gives 20 octets.
quarn_int32 ImplParamSource::GetOctetLength()
{
    const SqlTypeMetadata& metadata = m_record.GetMetadata();
    quarn_uint64 length = metadata.GetOctetLength();
    if (metadata.IsWideCharacterType())
    {
        // Widened before doubling, because a length of 3,000,000,000 would overflow 32 bits. The
        // doubled value is then capped at INT32_MAX below.
        length = 2 * static_cast<quarn_uint64>(metadata.GetLengthOrIntervalPrecision());
    }
    else if (metadata.IsCharacterType() || metadata.IsBinaryType())
    {
        length = metadata.GetLengthOrIntervalPrecision();
    }
    return static_cast<quarn_int32>(std::min<quarn_uint64>(length, INT32_MAX));
}

// ---- AutoPopulateParamSource ----

AutoPopulateParamSource::AutoPopulateParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number)
    : ImplParamSource(in_record, in_number)
{
    // The base constructor has already noted whether the record was changed, so clearing the mark
    // here does not lose the answer for this source.
    m_record.ClearChanged();
}

// While parameters are being described there is no value yet, so this and the value queries that
// follow throw instead of returning a placeholder.
bool AutoPopulateParamSource::IsPushedValue()
{
    Refuse<DSI::BadStateException>(u"PushValueStatusUnknown");
}

bool AutoPopulateParamSource::IsNull()
{
    Refuse<DSI::BadStateException>(u"CannotQueryParmSrcDuringPopulate");
}

bool AutoPopulateParamSource::IsInputDefaultValue()
{
    Refuse<DSI::BadStateException>(u"CannotQueryParmSrcDuringPopulate");
}

const void* AutoPopulateParamSource::GetInputData(quarn_uint32&)
{
    Refuse<DSI::BadStateException>(u"CannotQueryParmSrcDuringPopulate");
}

SqlData* AutoPopulateParamSource::GetSqlDataForOutput()
{
    Refuse<DSI::BadStateException>(u"CannotQueryParmSrcDuringPopulate");
}

SqlData* AutoPopulateParamSource::GetInputSqlData()
{
    Refuse<DSI::BadStateException>(u"CannotQueryParmSrcDuringPopulate");
}

// The counterpart of ReadField: SetField receives a pointer to a local of the width the field
// expects, and failures become callback exceptions.
void AutoPopulateParamSource::WriteField(SQLSMALLINT in_field, SQLLEN in_value)
{
    try
    {
        if (SQL_DESC_CASE_SENSITIVE == in_field)
        {
            SQLINTEGER value = static_cast<SQLINTEGER>(in_value);
            m_record.SetField(in_field, &value, 0);
        }
        else
        {
            SQLSMALLINT value = static_cast<SQLSMALLINT>(in_value);
            m_record.SetField(in_field, &value, 0);
        }
    }
    catch (...)
    {
        RethrowAsCallbackException();
    }
}

void AutoPopulateParamSource::SetCaseSensitive(bool in_value)
{
    WriteField(SQL_DESC_CASE_SENSITIVE, in_value ? SQL_TRUE : SQL_FALSE);
}

void AutoPopulateParamSource::SetIntervalPrecision(quarn_int32 in_value)
{
    // Stored in the same slot as the length, so this call and SetLength overwrite each other.
    m_record.GetMetadata().SetLengthOrIntervalPrecision(static_cast<quarn_uint32>(in_value));
}

// Keeps the octet length in step with the length. Binary types use the same number, and character
// types multiply by the size of a code unit, so 10 units of 2 bytes give 20. The encoding is the
// one the metadata has at the time of this call. Other types keep their octet length.
void AutoPopulateParamSource::SetLength(quarn_uint32 in_value)
{
    SqlTypeMetadata& metadata = m_record.GetMetadata();
    metadata.SetLengthOrIntervalPrecision(in_value);
    if (metadata.IsBinaryType())
    {
        metadata.SetOctetLength(in_value);
    }
    else if (metadata.IsAnyCharacterType())
    {
        const quarn_uint64 octets =
            static_cast<quarn_uint64>(in_value) * EncodingInfo::GetNumBytesInCodeUnit(metadata.GetEncoding());
        // The product is formed in 64 bits and capped, so a huge length cannot wrap round to a
        // small octet length.
        metadata.SetOctetLength(static_cast<quarn_uint32>(std::min<quarn_uint64>(octets, UINT32_MAX)));
    }
}

void AutoPopulateParamSource::SetName(const quarn_wstring& in_value)
{
    // The name is written without touching SQL_DESC_UNNAMED.
    try
    {
        // Taken before the name is written, since setting the name may alter this field in the
        // record. It is written back afterwards.
        SQLLEN unnamed = ReadField(SQL_DESC_UNNAMED);
        m_record.SetField(SQL_DESC_NAME, const_cast<char16_t*>(in_value.GetConstBuffer()),
                          static_cast<SQLINTEGER>(in_value.GetLength() * sizeof(SQLWCHAR)));
        WriteField(SQL_DESC_UNNAMED, unnamed);
    }
    catch (const DSI::CallbackException&)
    {
        // ReadField and WriteField have already converted their failures, so those pass through
        // unchanged. The handler below is for what SetField throws.
        throw;
    }
    catch (...)
    {
        RethrowAsCallbackException();
    }
}

void AutoPopulateParamSource::SetParameterType(DSI::DSIParameterType in_value)
{
    SQLSMALLINT mapped = 0;
    switch (in_value)
    {
        case DSI::DSI_PARAM_INPUT:
            mapped = SQL_PARAM_INPUT;
            break;
        case DSI::DSI_PARAM_INPUT_OUTPUT:
            mapped = SQL_PARAM_INPUT_OUTPUT;
            break;
        case DSI::DSI_PARAM_OUTPUT:
        case DSI::DSI_PARAM_RETURN_VALUE:
            // A return value is stored as a plain output parameter, so GetParameterType later
            // reports it as output.
            mapped = SQL_PARAM_OUTPUT;
            break;
        default:
            Refuse<DSI::CallbackException>(u"InvalidParameterType");
    }
    WriteField(SQL_DESC_PARAMETER_TYPE, mapped);
}

void AutoPopulateParamSource::SetPrecision(quarn_int16 in_value)
{
    m_record.GetMetadata().SetPrecision(in_value);
}

void AutoPopulateParamSource::SetScale(quarn_int16 in_value)
{
    m_record.GetMetadata().SetScale(in_value);
}

void AutoPopulateParamSource::SetEncoding(EncodingType in_value)
{
    m_record.GetMetadata().SetEncoding(in_value);
}

void AutoPopulateParamSource::SetNullable(quarn_int16 in_value)
{
    // A value other than the two definite answers is stored as unknown and not refused.
    const SQLLEN mapped = ((SQL_NO_NULLS == in_value) || (SQL_NULLABLE == in_value)) ? in_value : SQL_NULLABLE_UNKNOWN;
    WriteField(SQL_DESC_NULLABLE, mapped);
}

void AutoPopulateParamSource::SetSQLType(quarn_int16 in_value)
{
    WriteField(SQL_DESC_CONCISE_TYPE, in_value);
}

void AutoPopulateParamSource::SetUnnamed(bool in_value)
{
    WriteField(SQL_DESC_UNNAMED, in_value ? SQL_UNNAMED : SQL_NAMED);
}

void AutoPopulateParamSource::SetUnsigned(bool in_value)
{
    WriteField(SQL_DESC_UNSIGNED, in_value ? SQL_TRUE : SQL_FALSE);
}

void AutoPopulateParamSource::SetLengthBounded(bool in_value)
{
    m_record.SetLengthBounded(in_value);
}

// ---- DataParamSource ----

namespace
{
    /// A copy of the type without its length when the column takes values of
    /// any length and the type is one whose values vary in length; null
    /// otherwise. A fixed-length type keeps its size: it pads to it.
    AutoPtr<SqlTypeMetadata> UnboundedValueType(const ImplParamDescriptorRecord& in_record,
                                                const SqlTypeMetadata& in_type)
    {
        // A null result tells the constructor that the bounded value is the only one needed.
        if (in_record.IsLengthBounded() || !in_type.IsCharacterOrBinaryType())
        {
            return AutoPtr<SqlTypeMetadata>();
        }
        switch (in_type.GetSqlType())
        {
            case SQL_VARCHAR:
            case SQL_LONGVARCHAR:
            case SQL_WVARCHAR:
            case SQL_WLONGVARCHAR:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                break;
            default:
                // Types such as SQL_CHAR, SQL_WCHAR and SQL_BINARY end up here and keep their
                // size.
                return AutoPtr<SqlTypeMetadata>();
        }
        // The lengths are cleared on a clone because the record's own metadata must go on
        // describing the declared size.
        AutoPtr<SqlTypeMetadata> copy(in_type.Clone());
        copy->SetLengthOrIntervalPrecision(0);
        copy->SetOctetLength(0);
        return copy;
    }
}

DataParamSource::DataParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number,
                                 SqlDataFactory& in_dataFactory)
    : ImplParamSource(in_record, in_number),
      m_boundedValue(in_dataFactory.CreateNewSqlData(&in_record.GetMetadata())),
      m_unboundedType(UnboundedValueType(in_record, in_record.GetMetadata()))
{
    if (!m_unboundedType.IsNull())
    {
        m_unboundedValue = in_dataFactory.CreateNewSqlData(m_unboundedType.Get());
    }
    // m_value only points at one of the two owned values. Starting with the bounded one makes it
    // usable before SelectValue has been called.
    m_value = m_boundedValue.Get();
}

// Chooses the value object for the C type the application binds. For an unbounded SQL_VARCHAR,
// SQL_C_CHAR selects the value without a length and SQL_C_LONG the bounded one. Only the pointer
// moves and no content is carried over, so the choice has to be made before the value is filled.
SqlData& DataParamSource::SelectValue(const SqlCTypeMetadata& in_cType)
{
    // Other C types (numbers, dates, intervals) are written as text of
    // their own bounded length: the column size is their room.
    const bool characterOrBinary = in_cType.IsCharacterOrBinaryType() || (SQL_C_DEFAULT == in_cType.GetCType());
    // SQL_C_DEFAULT can be grouped with the character and binary types because the unbounded value
    // exists only for character and binary parameters. For other types the bounded value is used
    // in any case.
    m_value = (characterOrBinary && !m_unboundedValue.IsNull()) ? m_unboundedValue.Get() : m_boundedValue.Get();
    return *m_value;
}

DataParamSource::~DataParamSource() = default;

bool DataParamSource::IsNull()
{
    return m_value->IsNull();
}

// Shared by all the setters below: a source that carries data treats the description as fixed and
// throws a bad-state exception.
void DataParamSource::RefuseDescriptionWrite()
{
    Refuse<DSI::BadStateException>(u"CannotSetParmSrcAttrDuringPushData");
}

void DataParamSource::SetCaseSensitive(bool)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetIntervalPrecision(quarn_int32)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetLength(quarn_uint32)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetName(const quarn_wstring&)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetParameterType(DSI::DSIParameterType)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetPrecision(quarn_int16)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetScale(quarn_int16)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetEncoding(EncodingType)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetNullable(quarn_int16)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetSQLType(quarn_int16)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetUnnamed(bool)
{
    RefuseDescriptionWrite();
}
void DataParamSource::SetUnsigned(bool)
{
    RefuseDescriptionWrite();
}

// For a null value it returns nullptr and leaves io_length as it was, so callers must test the
// pointer before they use the length.
const void* DataParamSource::ValueBytes(quarn_uint32& io_length)
{
    if (m_value->IsNull())
    {
        return nullptr;
    }
    io_length = m_value->GetLength();
    return m_value->GetBuffer();
}

// ---- ExecuteParamSource ----

ExecuteParamSource::ExecuteParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number,
                                       bool in_forInput, SqlDataFactory& in_dataFactory)
    : DataParamSource(in_record, in_number, in_dataFactory), m_forInput(in_forInput)
{
    // A new execution value is null.
    m_value->SetNull(true);
    // The output source made after the input source of an input/output
    // parameter must still see a changed record.
    if (!(m_forInput && (DSI::DSI_PARAM_INPUT_OUTPUT == GetParameterType())))
    {
        // Each source noted the mark while its base was being constructed, so clearing it affects
        // only sources made later. For an input/output parameter the input source leaves the mark
        // set and the output source clears it. The input source therefore has to be built first.
        m_record.ClearChanged();
    }
}

// The side is tested before the pushed state, so an output source reports that it cannot be read
// whatever its other flags say.
void ExecuteParamSource::RefuseInputReads()
{
    if (!m_forInput)
    {
        Refuse<DSI::ReadFromOutputParamException>(u"CannotReadFromOutputParam");
    }
    if (m_isPushed)
    {
        Refuse<DSI::NoDataInputParamException>(u"CannotReadFromPushedParam");
    }
}

const void* ExecuteParamSource::GetInputData(quarn_uint32& io_length)
{
    RefuseInputReads();
    return ValueBytes(io_length);
}

// Gives out the value object even when the value is null, whereas GetInputData returns nullptr in
// that case.
SqlData* ExecuteParamSource::GetInputSqlData()
{
    RefuseInputReads();
    return m_value;
}

// Only a source on the output side gives out its value for writing. On the input side the default
// flag merely decides which exception is thrown.
SqlData* ExecuteParamSource::GetSqlDataForOutput()
{
    if (m_forInput)
    {
        if (m_isDefault)
        {
            Refuse<DSI::WriteToDefaultParamException>(u"WriteToDefaultParam");
        }
        Refuse<DSI::WriteToInputParamException>(u"WriteToInputParam");
    }
    // Set only once the refusals are passed, so it records that the value was really handed out
    // for writing.
    m_isOutputRequested = true;
    return m_value;
}

// ---- PushParamSource ----

PushParamSource::PushParamSource(ImplParamDescriptorRecord& in_record, quarn_uint16 in_number,
                                 SqlDataFactory& in_dataFactory)
    : DataParamSource(in_record, in_number, in_dataFactory)
{
    // The record's changed mark stays: the data engine hears of a new
    // description through the execution's sources, made after the pieces
    // are in, which take the mark then.
}

// The value is still being supplied at this stage, so neither true nor false would be a proper
// answer.
bool PushParamSource::IsPushedValue()
{
    Refuse<DSI::BadStateException>(u"PushValueStatusUnknown");
}

const void* PushParamSource::GetInputData(quarn_uint32& io_length)
{
    // A parameter set to its default has no bytes to read. This is kept apart from null, which
    // gives nullptr without an exception.
    if (m_isDefault)
    {
        Refuse<DSI::NoDataInputParamException>(u"CannotReadFromDefaultParam");
    }
    return ValueBytes(io_length);
}

// Refuses a default just as GetInputData does, but returns a null value as an object, so the
// caller has to ask it whether it is null.
SqlData* PushParamSource::GetInputSqlData()
{
    if (m_isDefault)
    {
        Refuse<DSI::NoDataInputParamException>(u"CannotReadFromDefaultParam");
    }
    return m_value;
}

// Pushed data flows only towards the data store, so there is no output value to hand out here.
SqlData* PushParamSource::GetSqlDataForOutput()
{
    Refuse<DSI::BadStateException>(u"CannotSetParmSrcAttrDuringPushData");
}
