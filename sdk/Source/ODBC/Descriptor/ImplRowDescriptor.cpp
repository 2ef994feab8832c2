// The IRD: every column field read live from the result description, the
// range checks of its record numbers, and the refusal of what it cannot
// change.
#include "ODBC/Descriptor/ImplRowDescriptor.h"

#include "DSI/Client/DSIColumn.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/ResultDescription.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementAttributes.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace ImplRowDescriptorDetail
{
    /// The fields an implementation row descriptor answers for a column.
    bool IrIsRecordField(SQLSMALLINT in_field)
    {
        switch (in_field)
        {
            case SQL_DESC_ARRAY_SIZE:
            case SQL_DESC_BIND_OFFSET_PTR:
            case SQL_DESC_BIND_TYPE:
            case SQL_DESC_DATA_PTR:
            case SQL_DESC_OCTET_LENGTH_PTR:
            case SQL_DESC_INDICATOR_PTR:
            case SQL_DESC_PARAMETER_TYPE:
            case SQL_DESC_ROWVER:
            case SQL_DESC_MAXIMUM_SCALE:
            case SQL_DESC_MINIMUM_SCALE:
                return false;
            case DescriptorHelper::DESC_DATA_SOURCE_TYPE:
            case DescriptorHelper::DESC_ENCODING:
            case DescriptorHelper::DESC_CUSTOM_VALUE:
                return true;
            default:
            {
                DescriptorHelper::FieldType type = DescriptorHelper::FIELD_INT32;
                return DescriptorHelper::GetStandardFieldType(in_field, type);
            }
        }
    }

    void IrRaiseCannotModify()
    {
        QUARN_THROW(ErrorException(DIAG_CANT_MODIFY_ROW_DSCPTR, ODBC_ERROR, u"CannotModImpRowDesc"));
    }

    void IrCheckRange(const char* in_name, SQLLEN in_value, SQLLEN in_highest)
    {
        if ((in_value < 0) || (in_value > in_highest))
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"DescFieldValueNotSupported",
                                       {quarn_wstring(in_name), quarn_wstring(std::to_string(in_value).c_str())}));
        }
    }
}

using namespace ImplRowDescriptorDetail;

ImplRowDescriptor::ImplRowDescriptor(Statement& in_statement, Connection& in_connection)
    : Descriptor(in_connection, &in_statement.GetLock()), m_statement(in_statement)
{
}

bool ImplRowDescriptor::IsHeaderField(SQLSMALLINT in_field)
{
    return (SQL_DESC_ALLOC_TYPE == in_field) || (SQL_DESC_ARRAY_STATUS_PTR == in_field) ||
           (SQL_DESC_COUNT == in_field) || (SQL_DESC_ROWS_PROCESSED_PTR == in_field);
}

void ImplRowDescriptor::RejectReadOnlyField(SQLSMALLINT in_field)
{
    if ((SQL_DESC_ARRAY_STATUS_PTR != in_field) && (SQL_DESC_ROWS_PROCESSED_PTR != in_field))
    {
        IrRaiseCannotModify();
    }
}

bool ImplRowDescriptor::HasRecord(SQLSMALLINT in_record)
{
    ResultDescription& description = m_statement.GetResultDescription();
    return description.AreColumnsSet() && (in_record >= 1) && (in_record <= description.GetCount());
}

void ImplRowDescriptor::CheckColumn(SQLSMALLINT in_record)
{
    ResultDescription& description = m_statement.GetResultDescription();
    if (!description.AreColumnsSet())
    {
        QUARN_THROW(ErrorException(DIAG_STMT_NOT_PREPARED, ODBC_ERROR, u"StmtNotPrep"));
    }
    if (0 == in_record)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"BookmarkColumnNotSupported"));
    }
    if (in_record > description.GetCount())
    {
        throw NoDataException("DescRecNotFound");
    }
}

void ImplRowDescriptor::GetField(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                 SQLPOINTER out_value, SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                                 bool in_lengthsInCharacters)
{
    CriticalSectionLock lock(GetLock());
    ResultDescription& description = m_statement.GetResultDescription();
    if (SQL_DESC_COUNT == in_field)
    {
        if (!description.AreColumnsSet())
        {
            QUARN_THROW(ErrorException(DIAG_STMT_NOT_PREPARED, ODBC_ERROR, u"StmtNotPrep"));
        }
        if (0 == description.GetCount())
        {
            throw NoDataException("InvalidDescCount");
        }
        WriteIntegerField(in_field, description.GetCount(), out_value, out_stringLength);
        return;
    }
    if (IsHeaderField(in_field))
    {
        m_header.GetField(in_field, out_value, out_stringLength);
        return;
    }
    if (!IrIsRecordField(in_field))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"InvalidDescFieldIdent"));
    }
    CheckColumn(in_record);
    const SQLUSMALLINT column = static_cast<SQLUSMALLINT>(in_record);
    if (ResultDescription::IsCharacterField(static_cast<SQLUSMALLINT>(in_field)))
    {
        CopyStringToBuffer(in_diagnostics, description.GetCharacterField(column, static_cast<SQLUSMALLINT>(in_field)),
                           out_value, in_bufferLength, out_stringLength, in_lengthsInCharacters);
        return;
    }
    SQLLEN value = 0;
    switch (in_field)
    {
        case DescriptorHelper::DESC_DATA_SOURCE_TYPE:
            value = description.GetColumn(column).GetMetadata()->GetCustomTypeCode();
            break;
        case DescriptorHelper::DESC_ENCODING:
            value = static_cast<SQLLEN>(description.GetColumn(column).GetMetadata()->GetEncoding());
            break;
        case DescriptorHelper::DESC_CUSTOM_VALUE:
            value = description.GetColumn(column).GetMetadata()->GetCustomDescValue();
            break;
        default:
            value = description.GetNumericField(column, static_cast<SQLUSMALLINT>(in_field));
            break;
    }
    switch (in_field)
    {
        case SQL_DESC_NULLABLE:
            IrCheckRange("SQL_DESC_NULLABLE", value, SQL_NULLABLE_UNKNOWN);
            break;
        case SQL_DESC_UPDATABLE:
            IrCheckRange("SQL_DESC_UPDATABLE", value, SQL_ATTR_READWRITE_UNKNOWN);
            break;
        case SQL_DESC_SEARCHABLE:
            IrCheckRange("SQL_DESC_SEARCHABLE", value, SQL_PRED_SEARCHABLE);
            break;
        default:
            break;
    }
    WriteIntegerField(in_field, value, out_value, out_stringLength);
}

void ImplRowDescriptor::SetField(SQLSMALLINT, SQLSMALLINT in_field, SQLPOINTER in_value, SQLINTEGER)
{
    CriticalSectionLock lock(GetLock());
    if ((SQL_DESC_ARRAY_STATUS_PTR == in_field) || (SQL_DESC_ROWS_PROCESSED_PTR == in_field))
    {
        m_header.SetField(in_field, in_value);
        return;
    }
    QUARN_THROW(ODBCInternalException(u"DescFieldNotSupported"));
}

void ImplRowDescriptor::GetRecord(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLWCHAR* out_name,
                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                                  SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                                  SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable)
{
    CriticalSectionLock lock(GetLock());
    CheckColumn(in_record);
    if ((nullptr != out_name) || (nullptr != out_stringLength))
    {
        SQLINTEGER nameLength = 0;
        GetField(in_diagnostics, in_record, SQL_DESC_NAME, out_name, in_bufferLength, &nameLength, true);
        if (nullptr != out_stringLength)
        {
            *out_stringLength = static_cast<SQLSMALLINT>(nameLength);
        }
    }
    if (nullptr != out_type)
    {
        GetField(nullptr, in_record, SQL_DESC_TYPE, out_type, 0, nullptr, false);
    }
    if (nullptr != out_subType)
    {
        GetField(nullptr, in_record, SQL_DESC_DATETIME_INTERVAL_CODE, out_subType, 0, nullptr, false);
    }
    if (nullptr != out_length)
    {
        GetField(nullptr, in_record, SQL_DESC_OCTET_LENGTH, out_length, 0, nullptr, false);
    }
    if (nullptr != out_precision)
    {
        GetField(nullptr, in_record, SQL_DESC_PRECISION, out_precision, 0, nullptr, false);
    }
    if (nullptr != out_scale)
    {
        GetField(nullptr, in_record, SQL_DESC_SCALE, out_scale, 0, nullptr, false);
    }
    if (nullptr != out_nullable)
    {
        GetField(nullptr, in_record, SQL_DESC_NULLABLE, out_nullable, 0, nullptr, false);
    }
}

void ImplRowDescriptor::SetRecord(SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLLEN, SQLSMALLINT, SQLSMALLINT,
                                  SQLPOINTER, SQLLEN*, SQLLEN*)
{
    IrRaiseCannotModify();
}

void ImplRowDescriptor::CopyDesc(Descriptor&)
{
    IrRaiseCannotModify();
}
