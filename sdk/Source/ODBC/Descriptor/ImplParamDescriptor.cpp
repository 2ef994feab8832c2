// The IPD: a record's SQL type metadata, direction, name and nullability,
// read and written field by field; the records the data engine describes
// when automatic population is on; and the descriptor's record table.
#include "ODBC/Descriptor/ImplParamDescriptor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "DSI/Core/DSIException.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IQueryExecutor.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/ParameterSources.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace ImplParamDescriptorDetail
{
    bool IpIsReadField(SQLSMALLINT in_field)
    {
        switch (in_field)
        {
            case SQL_DESC_TYPE:
            case SQL_DESC_CONCISE_TYPE:
            case SQL_DESC_DATETIME_INTERVAL_CODE:
            case SQL_DESC_LENGTH:
            case SQL_DESC_PRECISION:
            case SQL_DESC_SCALE:
            case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            case SQL_DESC_OCTET_LENGTH:
            case SQL_DESC_NUM_PREC_RADIX:
            case SQL_DESC_UNSIGNED:
            case SQL_DESC_FIXED_PREC_SCALE:
            case SQL_DESC_CASE_SENSITIVE:
            case SQL_DESC_TYPE_NAME:
            case SQL_DESC_LOCAL_TYPE_NAME:
            case SQL_DESC_NULLABLE:
            case SQL_DESC_NAME:
            case SQL_DESC_UNNAMED:
            case SQL_DESC_PARAMETER_TYPE:
            case DescriptorHelper::DESC_ENCODING:
            case DescriptorHelper::DESC_CUSTOM_VALUE:
                return true;
            default:
                return false;
        }
    }

    bool IpIsWriteField(SQLSMALLINT in_field)
    {
        switch (in_field)
        {
            case SQL_DESC_CONCISE_TYPE:
            case SQL_DESC_TYPE:
            case SQL_DESC_DATETIME_INTERVAL_CODE:
            case SQL_DESC_LENGTH:
            case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            case SQL_DESC_PRECISION:
            case SQL_DESC_SCALE:
            case SQL_DESC_OCTET_LENGTH:
            case SQL_DESC_UNSIGNED:
            case SQL_DESC_CASE_SENSITIVE:
            case SQL_DESC_NULLABLE:
            case SQL_DESC_NAME:
            case SQL_DESC_UNNAMED:
            case SQL_DESC_PARAMETER_TYPE:
            case SQL_DESC_DATA_PTR:
                return true;
            default:
                return false;
        }
    }

    quarn_wstring IpNumber(unsigned in_value)
    {
        return quarn_wstring(std::to_string(in_value).c_str());
    }

    /// A failure inside a callback as the data engine sees it: the same
    /// diagnostic, row and column, as a CallbackException (which stays as it is).
    [[noreturn]] void IpRethrowAsCallbackException()
    {
        try
        {
            throw;
        }
        catch (const DSI::CallbackException&)
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            QUARN_THROW(DSI::CallbackException(e.GetDiagState(), e.GetLocalizableDiagnostic(), e.GetRowNumber(),
                                               e.GetColumnNumber()));
        }
    }

    SqlTypeMetadata* IpNewMetadata(DSI::IConnection* in_connection)
    {
        SqlTypeMetadataFactory* factory = in_connection->GetSqlTypeMetadataFactory();
        // A parameter nobody described yet: character data until the application says otherwise.
        return factory->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    }
}

using namespace ImplParamDescriptorDetail;

// ---- ImplParamDescriptorRecord ----

ImplParamDescriptorRecord::ImplParamDescriptorRecord(DSI::IConnection* in_connection, quarn_uint16 in_number,
                                                     quarn_int32 in_odbcVersion)
    : DescriptorRecord(in_connection, SQL_C_DEFAULT),
      m_metadata(IpNewMetadata(in_connection)),
      m_number(in_number),
      m_odbcVersion(in_odbcVersion)
{
}

ImplParamDescriptorRecord::~ImplParamDescriptorRecord() = default;

bool ImplParamDescriptorRecord::IsValidType(SQLSMALLINT in_type)
{
    return GetConversions().IsSupportedSQLType(in_type);
}

bool ImplParamDescriptorRecord::SetConciseType(SQLSMALLINT in_conciseType)
{
    RefuseUnacceptedConciseType(in_conciseType);
    const SQLSMALLINT sqlType = DescriptorHelper::AdaptConciseTypeWithOdbcVersion(in_conciseType, SQL_OV_ODBC3);
    const SQLSMALLINT previous = m_metadata->GetSqlType();
    m_connection->GetSqlTypeMetadataFactory()->SetupStandardMetadata(m_metadata.Get(), sqlType, false,
                                                                     TDW_BUFFER_OWNED);
    StoreTypesOf(sqlType);
    return previous != sqlType;
}

void ImplParamDescriptorRecord::OnWrite()
{
    m_isChanged = true;
    m_isConsistent = false;
    m_describedByApplication = true;
}

void ImplParamDescriptorRecord::CheckConsistency()
{
    DescriptorRecord::CheckConsistency(m_metadata->GetSqlType(), *m_metadata);
}

void ImplParamDescriptorRecord::GetField(DiagManager* in_diagnostics, SQLSMALLINT in_field, SQLPOINTER out_value,
                                         SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                                         bool in_lengthsInCharacters)
{
    const SqlTypeMetadata& metadata = *m_metadata;
    const quarn_uint32 length = metadata.GetLengthOrIntervalPrecision();
    SQLLEN value = 0;
    switch (in_field)
    {
        case SQL_DESC_TYPE:
            value = m_type;
            break;
        case SQL_DESC_CONCISE_TYPE:
            value = metadata.GetSqlType();
            break;
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            value = m_subcode;
            break;
        case SQL_DESC_LENGTH:
            value = static_cast<SQLLEN>(metadata.GetColumnSize(length));
            break;
        case SQL_DESC_PRECISION:
            if (metadata.IsApproximateNumericType() || metadata.IsExactNumericType() || metadata.IsDatetimeType() ||
                metadata.IsIntervalType())
            {
                value = metadata.GetPrecision();
            }
            else
            {
                value = (length < 32768) ? static_cast<SQLLEN>(length) : 0;
            }
            break;
        case SQL_DESC_SCALE:
            value = ((SQL_DATETIME == m_type) || (SQL_INTERVAL == m_type)) ? metadata.GetPrecision()
                                                                           : metadata.GetScale();
            break;
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            value = metadata.IsExactNumericType() ? static_cast<SQLLEN>(metadata.GetPrecision())
                                                  : static_cast<SQLLEN>(length);
            break;
        case SQL_DESC_OCTET_LENGTH:
            value = static_cast<SQLLEN>(metadata.GetOctetLength());
            break;
        case SQL_DESC_NUM_PREC_RADIX:
            value = metadata.GetNumPrecRadix();
            break;
        case SQL_DESC_UNSIGNED:
            value = metadata.IsUnsigned() ? SQL_TRUE : SQL_FALSE;
            break;
        case SQL_DESC_FIXED_PREC_SCALE:
            value = metadata.IsFixedPrecScale() ? SQL_TRUE : SQL_FALSE;
            break;
        case SQL_DESC_CASE_SENSITIVE:
            value = m_caseSensitive;
            break;
        case SQL_DESC_NULLABLE:
            value = m_nullable;
            break;
        case SQL_DESC_UNNAMED:
            value = m_unnamed;
            break;
        case SQL_DESC_PARAMETER_TYPE:
            value = m_parameterType;
            break;
        case DescriptorHelper::DESC_DATA_SOURCE_TYPE:
            value = metadata.GetCustomTypeCode();
            break;
        case DescriptorHelper::DESC_ENCODING:
            value = static_cast<SQLLEN>(metadata.GetEncoding());
            break;
        case DescriptorHelper::DESC_CUSTOM_VALUE:
            value = metadata.GetCustomDescValue();
            break;
        case SQL_DESC_TYPE_NAME:
            Descriptor::CopyStringToBuffer(in_diagnostics, metadata.GetTypeName(), out_value, in_bufferLength,
                                           out_stringLength, in_lengthsInCharacters);
            return;
        case SQL_DESC_LOCAL_TYPE_NAME:
            Descriptor::CopyStringToBuffer(in_diagnostics, metadata.GetLocalTypeName(), out_value, in_bufferLength,
                                           out_stringLength, in_lengthsInCharacters);
            return;
        case SQL_DESC_NAME:
            Descriptor::CopyStringToBuffer(in_diagnostics, m_name, out_value, in_bufferLength, out_stringLength,
                                           in_lengthsInCharacters);
            return;
        default:
            QUARN_THROW(ODBCInternalException(u"InvalidDescFieldIdent"));
    }
    Descriptor::WriteIntegerField(in_field, value, out_value, out_stringLength);
}

void ImplParamDescriptorRecord::SetField(SQLSMALLINT in_field, SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    if (SQL_DESC_DATA_PTR == in_field)
    {
        CheckConsistency();
        return;
    }
    if (SQL_DESC_NAME == in_field)
    {
        if (nullptr == in_value)
        {
            m_name = quarn_wstring();
        }
        else if (SQL_NTS == in_bufferLength)
        {
            m_name = quarn_wstring(static_cast<const char16_t*>(in_value));
        }
        else if (in_bufferLength < 0)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
        }
        else
        {
            m_name = quarn_wstring(static_cast<const char16_t*>(in_value),
                                   static_cast<quarn_int32>(in_bufferLength / sizeof(SQLWCHAR)));
        }
        m_unnamed = SQL_NAMED;
        OnWrite();
        return;
    }
    const SQLLEN value = Descriptor::ReadIntegerField(in_field, in_value);
    const bool approximate = m_metadata->IsApproximateNumericType();
    switch (in_field)
    {
        case SQL_DESC_CONCISE_TYPE:
            SetConciseType(static_cast<SQLSMALLINT>(value));
            break;
        case SQL_DESC_TYPE:
            if (IsAcceptedConciseType(static_cast<SQLSMALLINT>(value)))
            {
                SetConciseType(static_cast<SQLSMALLINT>(value));
            }
            else
            {
                SetType(static_cast<SQLSMALLINT>(value));
            }
            break;
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            m_subcode = static_cast<SQLSMALLINT>(value);
            break;
        case SQL_DESC_LENGTH:
            if (SQL_INTERVAL != m_type)
            {
                m_metadata->SetLengthOrIntervalPrecision(DescriptorHelper::ClampToUInt32(value));
                if ((SQL_DATETIME != m_type) && !approximate)
                {
                    m_metadata->SetPrecision(static_cast<quarn_int16>(value));
                }
            }
            break;
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            m_metadata->SetLengthOrIntervalPrecision(DescriptorHelper::ClampToUInt32(value));
            if ((SQL_DATETIME != m_type) && (SQL_INTERVAL != m_type) && !approximate)
            {
                m_metadata->SetPrecision(static_cast<quarn_int16>(value));
            }
            break;
        case SQL_DESC_PRECISION:
            if (!approximate)
            {
                m_metadata->SetPrecision(static_cast<quarn_int16>(value));
                if ((SQL_DATETIME == m_type) || (SQL_INTERVAL == m_type))
                {
                    m_metadata->SetScale(static_cast<quarn_int16>(value));
                }
                else
                {
                    m_metadata->SetLengthOrIntervalPrecision(DescriptorHelper::ClampToUInt32(value));
                }
            }
            break;
        case SQL_DESC_SCALE:
            m_metadata->SetScale(static_cast<quarn_int16>(value));
            if ((SQL_DATETIME == m_type) || (SQL_INTERVAL == m_type))
            {
                m_metadata->SetPrecision(static_cast<quarn_int16>(value));
            }
            break;
        case SQL_DESC_OCTET_LENGTH:
            m_metadata->SetOctetLength(DescriptorHelper::ClampToUInt32(value));
            break;
        case SQL_DESC_UNSIGNED:
            m_connection->GetSqlTypeMetadataFactory()->SetUnsigned(m_metadata.Get(), SQL_TRUE == value);
            break;
        case SQL_DESC_CASE_SENSITIVE:
            m_caseSensitive = static_cast<SQLINTEGER>(value);
            break;
        case SQL_DESC_NULLABLE:
            m_nullable = static_cast<SQLSMALLINT>(value);
            break;
        case SQL_DESC_UNNAMED:
            m_unnamed = static_cast<SQLSMALLINT>(value);
            break;
        case SQL_DESC_PARAMETER_TYPE:
            if ((SQL_PARAM_INPUT == value) || (SQL_PARAM_INPUT_OUTPUT == value) || (SQL_PARAM_OUTPUT == value))
            {
                m_parameterType = static_cast<SQLSMALLINT>(value);
                break;
            }
            if (((SQL_PARAM_INPUT_OUTPUT_STREAM == value) || (SQL_PARAM_OUTPUT_STREAM == value)) &&
                (m_odbcVersion >= static_cast<quarn_int32>(SQL_OV_ODBC3_80)))
            {
                QUARN_LOG_ERROR(m_connection->GetLog(), "Quarn::ODBC", "ImplParamDescriptorRecord", "SetField", "%s",
                                "Stream parameters not supported YET");
            }
            QUARN_LOG_ERROR(m_connection->GetLog(), "Quarn::ODBC", "ImplParamDescriptorRecord", "SetField",
                            "InvalidParameterType: %d", static_cast<int>(value));
            QUARN_THROW(ErrorException(DIAG_INVALID_PARAM_TYPE, ODBC_ERROR, u"InvalidParameterType"));
        default:
            QUARN_THROW(ODBCInternalException(u"InvalidDescFieldIdent"));
    }
    OnWrite();
}

// ---- ImplParamDescriptor ----

ImplParamDescriptor::ImplParamDescriptor(Statement& in_statement, Connection& in_connection)
    : Descriptor(in_connection, &in_statement.GetLock()),
      m_statement(in_statement),
      m_defaultRecord(MakeAutoPtr<ImplParamDescriptorRecord>(in_connection.GetDSIConnection(), 0,
                                                                  in_statement.GetDiagManager().GetODBCVersion()))
{
    m_records.resize(1);
}

ImplParamDescriptor::~ImplParamDescriptor() = default;

bool ImplParamDescriptor::IsHeaderField(SQLSMALLINT in_field)
{
    return (SQL_DESC_ALLOC_TYPE == in_field) || (SQL_DESC_ARRAY_STATUS_PTR == in_field) ||
           (SQL_DESC_COUNT == in_field) || (SQL_DESC_ROWS_PROCESSED_PTR == in_field);
}

void ImplParamDescriptor::RejectReadOnlyField(SQLSMALLINT in_field)
{
    switch (in_field)
    {
        case SQL_DESC_ALLOC_TYPE:
        case SQL_DESC_CASE_SENSITIVE:
        case SQL_DESC_FIXED_PREC_SCALE:
        case SQL_DESC_LOCAL_TYPE_NAME:
        case SQL_DESC_NULLABLE:
        case SQL_DESC_TYPE_NAME:
        case SQL_DESC_UNSIGNED:
        case SQL_DESC_NUM_PREC_RADIX:
            QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"ReadOnlyDescField"));
        default:
            return;
    }
}

bool ImplParamDescriptor::HasRecord(SQLSMALLINT in_record)
{
    CriticalSectionLock lock(GetLock());
    return (in_record > 0) && (static_cast<quarn_size_t>(in_record) < m_records.size()) &&
           (nullptr != m_records[in_record]);
}

ImplParamDescriptorRecord* ImplParamDescriptor::FindRecord(quarn_uint16 in_record)
{
    return (in_record < m_records.size()) ? m_records[in_record].Get() : nullptr;
}

ImplParamDescriptorRecord& ImplParamDescriptor::GetRecordOrDefault(quarn_uint16 in_record)
{
    if (in_record >= m_records.size())
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"InvalidDescIndex"));
    }
    ImplParamDescriptorRecord* record = m_records[in_record].Get();
    return (nullptr == record) ? *m_defaultRecord : *record;
}

ImplParamDescriptorRecord& ImplParamDescriptor::GetOrCreateRecord(quarn_uint16 in_record)
{
    return GetOrMakeRecord(m_records, in_record, [this, in_record] {
        return MakeAutoPtr<ImplParamDescriptorRecord>(GetDSIConnection(), in_record,
                                                           m_statement.GetDiagManager().GetODBCVersion());
    });
}

void ImplParamDescriptor::ResizeRecords(quarn_size_t in_size)
{
    m_records.resize(std::max<quarn_size_t>(in_size, 1));
}

void ImplParamDescriptor::Reset()
{
    CriticalSectionLock lock(GetLock());
    m_records.clear();
    m_records.resize(1);
    m_header.SetCount(0);
    m_header.SetAllocType(SQL_DESC_ALLOC_AUTO);
}

void ImplParamDescriptor::GetField(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                   SQLPOINTER out_value, SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                                   bool in_lengthsInCharacters)
{
    CriticalSectionLock lock(GetLock());
    if (IsHeaderField(in_field))
    {
        m_header.GetField(in_field, out_value, out_stringLength);
        return;
    }
    if (!IpIsReadField(in_field))
    {
        DescriptorHelper::RaiseInvalidFieldIdentifier();
    }
    if (0 == in_record)
    {
        DescriptorHelper::RaiseBookmarkNotSupported();
    }
    ImplParamDescriptorRecord& record = GetRecordOrDefault(static_cast<quarn_uint16>(in_record));
    if (SQL_DESC_CONCISE_TYPE == in_field)
    {
        const SQLSMALLINT concise = DescriptorHelper::AdaptConciseTypeWithOdbcVersion(
            record.GetMetadata().GetSqlType(), m_statement.GetDiagManager().GetODBCVersion());
        WriteIntegerField(in_field, concise, out_value, out_stringLength);
        return;
    }
    record.GetField(in_diagnostics, in_field, out_value, in_bufferLength, out_stringLength, in_lengthsInCharacters);
}

void ImplParamDescriptor::SetDescField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                                       SQLINTEGER in_bufferLength)
{
    if (SQL_DESC_UNNAMED == in_field)
    {
        if (0 == in_record)
        {
            DescriptorHelper::RaiseBookmarkNotSupported();
        }
        if (SQL_NAMED != static_cast<SQLLEN>(reinterpret_cast<intptr_t>(in_value)))
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"DescUnnamedNotAllowed"));
        }
    }
    if (!IsHeaderField(in_field) && !IpIsReadField(in_field) && !IpIsWriteField(in_field))
    {
        DescriptorHelper::RaiseInvalidFieldIdentifier();
    }
    Descriptor::SetDescField(in_record, in_field, in_value, in_bufferLength);
}

void ImplParamDescriptor::SetField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                                   SQLINTEGER in_bufferLength)
{
    CriticalSectionLock lock(GetLock());
    if (IsHeaderField(in_field))
    {
        m_header.SetField(in_field, in_value);
        if (SQL_DESC_COUNT == in_field)
        {
            ResizeRecords(static_cast<quarn_size_t>(m_header.GetCount()) + 1);
        }
        return;
    }
    if (!IpIsWriteField(in_field))
    {
        DescriptorHelper::RaiseInvalidFieldIdentifier();
    }
    if (0 == in_record)
    {
        DescriptorHelper::RaiseBookmarkNotSupported();
    }
    GetOrCreateRecord(static_cast<quarn_uint16>(in_record)).SetField(in_field, in_value, in_bufferLength);
}

void ImplParamDescriptor::DropRecord(SQLSMALLINT in_record)
{
    CriticalSectionLock lock(GetLock());
    if ((in_record <= 0) || (static_cast<quarn_size_t>(in_record) >= m_records.size()))
    {
        return;
    }
    m_records[in_record].Reset();
    ShrinkAfterDroppingRecord(m_records, in_record);
}

void ImplParamDescriptor::GetRecord(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLWCHAR* out_name,
                                    SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                    SQLSMALLINT* out_type, SQLSMALLINT* out_subType, SQLLEN* out_length,
                                    SQLSMALLINT* out_precision, SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable)
{
    CriticalSectionLock lock(GetLock());
    if (0 == in_record)
    {
        DescriptorHelper::RaiseBookmarkNotSupported();
    }
    ImplParamDescriptorRecord& record = GetRecordOrDefault(static_cast<quarn_uint16>(in_record));
    if ((nullptr != out_name) || (nullptr != out_stringLength))
    {
        SQLINTEGER nameLength = 0;
        record.GetField(in_diagnostics, SQL_DESC_NAME, out_name, in_bufferLength, &nameLength, true);
        if (nullptr != out_stringLength)
        {
            *out_stringLength = static_cast<SQLSMALLINT>(nameLength);
        }
    }
    if (nullptr != out_type)
    {
        record.GetField(nullptr, SQL_DESC_TYPE, out_type, 0, nullptr, false);
    }
    if (nullptr != out_subType)
    {
        record.GetField(nullptr, SQL_DESC_DATETIME_INTERVAL_CODE, out_subType, 0, nullptr, false);
    }
    if (nullptr != out_length)
    {
        record.GetField(nullptr, SQL_DESC_OCTET_LENGTH, out_length, 0, nullptr, false);
    }
    if (nullptr != out_precision)
    {
        record.GetField(nullptr, SQL_DESC_PRECISION, out_precision, 0, nullptr, false);
    }
    if (nullptr != out_scale)
    {
        record.GetField(nullptr, SQL_DESC_SCALE, out_scale, 0, nullptr, false);
    }
    if (nullptr != out_nullable)
    {
        record.GetField(nullptr, SQL_DESC_NULLABLE, out_nullable, 0, nullptr, false);
    }
}

void ImplParamDescriptor::SetRecord(SQLSMALLINT in_record, SQLSMALLINT in_type, SQLSMALLINT in_subType,
                                    SQLLEN in_length, SQLSMALLINT in_precision, SQLSMALLINT in_scale,
                                    SQLPOINTER in_data, SQLLEN*, SQLLEN*)
{
    CriticalSectionLock lock(GetLock());
    if (0 == in_record)
    {
        DescriptorHelper::RaiseBookmarkNotSupported();
    }
    ImplParamDescriptorRecord& record = GetOrCreateRecord(static_cast<quarn_uint16>(in_record));
    if (SQL_DATETIME == in_type)
    {
        SQLSMALLINT concise = DescriptorHelper::GetDatetimeConciseType(in_subType);
        record.SetField(SQL_DESC_CONCISE_TYPE, &concise, 0);
    }
    else if (SQL_INTERVAL == in_type)
    {
        SQLSMALLINT concise = DescriptorHelper::GetIntervalConciseType(in_subType);
        record.SetField(SQL_DESC_CONCISE_TYPE, &concise, 0);
    }
    else
    {
        record.SetField(SQL_DESC_TYPE, &in_type, 0);
    }
    record.SetField(SQL_DESC_OCTET_LENGTH, &in_length, 0);
    record.SetField(SQL_DESC_PRECISION, &in_precision, 0);
    record.SetField(SQL_DESC_SCALE, &in_scale, 0);
    record.SetField(SQL_DESC_DATA_PTR, in_data, 0);
}

void ImplParamDescriptor::CopyDesc(Descriptor& in_source)
{
    CriticalSectionLock lock(GetLock());
    CopyCommonHeader(in_source);
    const SQLSMALLINT count = m_header.GetCount();
    m_records.clear();
    m_records.resize(static_cast<quarn_size_t>(count) + 1);
    if (in_source.IsHeaderField(SQL_DESC_ROWS_PROCESSED_PTR))
    {
        SQLULEN* processed = nullptr;
        in_source.GetHeaderField(SQL_DESC_ROWS_PROCESSED_PTR, &processed, nullptr);
        m_header.SetField(SQL_DESC_ROWS_PROCESSED_PTR, processed);
    }
    const std::vector<std::vector<SQLSMALLINT>> groups = {
        {SQL_DESC_CONCISE_TYPE, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_DESC_DATETIME_INTERVAL_PRECISION,
         SQL_DESC_PRECISION, SQL_DESC_SCALE, SQL_DESC_LENGTH, SQL_DESC_OCTET_LENGTH},
        {SQL_DESC_UNSIGNED, SQL_DESC_PARAMETER_TYPE},
        {SQL_DESC_CASE_SENSITIVE},
        {SQL_DESC_UNNAMED}};
    for (SQLSMALLINT number = 1; number <= count; ++number)
    {
        if (!in_source.HasRecord(number))
        {
            continue;
        }
        for (const std::vector<SQLSMALLINT>& group : groups)
        {
            try
            {
                for (const SQLSMALLINT field : group)
                {
                    SQLLEN value = 0;
                    in_source.GetNonStringField(number, field, &value);
                    SetField(number, field, &value, 0);
                }
            }
            catch (const ErrorException& e)
            {
                if (DIAG_INVALID_DSCPTR_FIELD_IDENT != e.GetDiagState())
                {
                    QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "ImplParamDescriptor", "CopyDesc",
                                    "Rethrowing current exception");
                    throw;
                }
            }
        }
        try
        {
            SQLINTEGER nameLength = 0;
            in_source.GetField(&GetDiagManager(), number, SQL_DESC_NAME, nullptr, 0, &nameLength, false);
            std::vector<SQLWCHAR> name(static_cast<quarn_size_t>(nameLength) / sizeof(SQLWCHAR) + 1, 0);
            in_source.GetField(&GetDiagManager(), number, SQL_DESC_NAME, name.data(),
                               static_cast<SQLINTEGER>(name.size() * sizeof(SQLWCHAR)), &nameLength, false);
            SetField(number, SQL_DESC_NAME, name.data(), SQL_NTS);
        }
        catch (const ErrorException& e)
        {
            if (DIAG_INVALID_DSCPTR_FIELD_IDENT != e.GetDiagState())
            {
                throw;
            }
        }
    }
    m_header.SetCount(count);
}

void ImplParamDescriptor::CheckSequenceAndConsistency(quarn_uint16 in_count)
{
    CriticalSectionLock lock(GetLock());
    if (m_header.GetCount() < static_cast<SQLSMALLINT>(in_count))
    {
        QUARN_THROW(ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, u"DescRecNotSeq"));
    }
    for (quarn_uint16 number = 1; number <= in_count; ++number)
    {
        ImplParamDescriptorRecord* record = FindRecord(number);
        if (nullptr == record)
        {
            QUARN_THROW(ErrorException(DIAG_WRONG_COUNT_FIELD, ODBC_ERROR, u"DescRecNotSeq"));
        }
        record->CheckConsistency();
    }
}

// ---- the data engine's callbacks ----

void ImplParamDescriptor::BeginCallback(CallbackState in_state, quarn_uint16 in_count)
{
    QUARN_ASSERT(NOT_IN_POPULATE_OR_UPDATE_PARAMETERS == m_callbackState);
    m_callbackState = in_state;
    m_callbackCount = in_count;
    m_callbackSources.clear();
    m_callbackSources.resize(in_count);
}

void ImplParamDescriptor::EndCallback()
{
    m_callbackState = NOT_IN_POPULATE_OR_UPDATE_PARAMETERS;
    m_callbackCount = 0;
    m_callbackSources.clear();
}

DSI::IParameterSource* ImplParamDescriptor::CallbackSource(ImplParamDescriptorRecord& in_record,
                                                           quarn_uint16 in_parameter)
{
    AutoPtr<AutoPopulateParamSource>& slot = m_callbackSources[in_parameter - 1];
    if (!slot)
    {
        // Making the source clears the record's changed mark: the engine now knows this description.
        slot = MakeAutoPtr<AutoPopulateParamSource>(in_record, in_parameter);
    }
    return slot.Get();
}

void ImplParamDescriptor::PopulateParameters(DSI::IQueryExecutor& in_executor)
{
    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), "Quarn::ODBC", "ImplParamDescriptor", "PopulateParameters");
    CriticalSectionLock lock(GetLock());
    QUARN_ASSERT(NOT_IN_POPULATE_OR_UPDATE_PARAMETERS == m_callbackState);
    try
    {
        BeginCallback(POPULATING_PARAMETERS, 0);
        const quarn_uint16 count = in_executor.GetNumParams();
        m_callbackCount = count;
        m_callbackSources.resize(count);
        in_executor.PopulateParameters(this);
        for (quarn_uint16 index = 0; index < count; ++index)
        {
            if (!m_callbackSources[index])
            {
                QUARN_THROW(DSI::CallbackException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"NotAllParamsPopulated",
                                                   {IpNumber(index + 1u), IpNumber(count)}));
            }
        }
        for (quarn_uint16 number = 1; number <= count; ++number)
        {
            m_records[number]->CheckConsistency();
            m_records[number]->MarkDescribedByDataEngine();
        }
    }
    catch (...)
    {
        EndCallback();
        QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "ImplParamDescriptor", "PopulateParameters", "%s",
                        "Rethrowing current exception");
        throw;
    }
    EndCallback();
}

void ImplParamDescriptor::PopulateParametersKeepingBound(DSI::IQueryExecutor& in_executor, AppDescriptor& in_apd)
{
    CriticalSectionLock apdLock(in_apd.GetLock());
    CriticalSectionLock lock(GetLock());
    const quarn_uint16 count = in_executor.GetNumParams();
    // A binding made before SQLPrepare describes the value as one made after
    // it does: a fixed-length type keeps its size, a variable-length one is
    // the application's as well. Records of parameters the statement does not
    // take, and those the application no longer binds, go.
    std::vector<AutoPtr<ImplParamDescriptorRecord>> kept(static_cast<quarn_size_t>(count) + 1);
    for (quarn_uint16 number = 1; (number <= count) && (number < m_records.size()); ++number)
    {
        if (m_records[number] && m_records[number]->IsDescribedByApplication() &&
            (nullptr != in_apd.FindRecord(number)))
        {
            kept[number] = std::move(m_records[number]);
        }
    }
    Reset();
    if (0 != count)
    {
        PopulateParameters(in_executor);
    }
    // The data engine described every parameter, so each slot is there.
    for (quarn_uint16 number = 1; (number <= count) && (number < m_records.size()); ++number)
    {
        if (kept[number])
        {
            m_records[number] = std::move(kept[number]);
        }
    }
}

void ImplParamDescriptor::TakeLengthBounds(DSI::IQueryExecutor& in_executor, quarn_uint16 in_count)
{
    CriticalSectionLock lock(GetLock());
    for (quarn_uint16 number = 1; (number <= in_count) && (number < m_records.size()); ++number)
    {
        if (m_records[number])
        {
            m_records[number]->SetLengthBounded(in_executor.BoundsValueLength(number));
        }
    }
}

void ImplParamDescriptor::UpdateParameters(DSI::IQueryExecutor& in_executor, quarn_uint16 in_count)
{
    QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), "Quarn::ODBC", "ImplParamDescriptor", "UpdateParameters");
    CriticalSectionLock lock(GetLock());
    QUARN_ASSERT(NOT_IN_POPULATE_OR_UPDATE_PARAMETERS == m_callbackState);
    QUARN_ASSERT(in_count < m_records.size());
    bool changed = false;
    for (quarn_uint16 number = 1; number <= in_count; ++number)
    {
        QUARN_ASSERT(nullptr != m_records[number]);
        changed = changed || m_records[number]->IsChanged();
    }
    if (!changed)
    {
        // The data engine already knows these descriptions.
        return;
    }
    try
    {
        BeginCallback(UPDATING_PARAMETERS, in_count);
        in_executor.UpdateParameters(this);
        for (quarn_uint16 number = 1; number <= in_count; ++number)
        {
            if (m_callbackSources[number - 1])
            {
                m_records[number]->CheckConsistency();
            }
        }
    }
    catch (...)
    {
        EndCallback();
        QUARN_LOG_ERROR(GetLog(), "Quarn::ODBC", "ImplParamDescriptor", "UpdateParameters", "%s",
                        "Rethrowing current exception");
        throw;
    }
    EndCallback();
}

DSI::IParameterSource* ImplParamDescriptor::RegisterParameter(quarn_uint16 in_parameter)
{
    CriticalSectionLock lock(GetLock());
    if (POPULATING_PARAMETERS != m_callbackState)
    {
        QUARN_THROW(DSI::BadStateException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"ParamRegistNotPermit"));
    }
    if ((0 == in_parameter) || (in_parameter > m_callbackCount))
    {
        QUARN_THROW(DSI::CallbackException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"InvalidParamRegistIndex",
                                           {IpNumber(in_parameter), IpNumber(m_callbackCount)}));
    }
    try
    {
        if (!m_callbackSources[in_parameter - 1])
        {
            return CallbackSource(GetOrCreateRecord(in_parameter), in_parameter);
        }
        return m_callbackSources[in_parameter - 1].Get();
    }
    catch (...)
    {
        IpRethrowAsCallbackException();
    }
}

DSI::IParameterSource* ImplParamDescriptor::GetParameter(quarn_uint16 in_parameter)
{
    CriticalSectionLock lock(GetLock());
    if (UPDATING_PARAMETERS != m_callbackState)
    {
        QUARN_THROW(DSI::BadStateException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"ParamUpdatingNotPermit"));
    }
    if (0 == in_parameter)
    {
        QUARN_THROW(DSI::CallbackException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"InvalidParamUpdateIndex"));
    }
    if (in_parameter > m_callbackCount)
    {
        return nullptr;
    }
    try
    {
        return CallbackSource(*m_records[in_parameter], in_parameter);
    }
    catch (...)
    {
        IpRethrowAsCallbackException();
    }
}
