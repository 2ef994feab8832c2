// The result description's answers: SQLDescribeCol and every field of
// SQLColAttribute, read from the current result's columns with the lengths
// capped to what the application's types hold.
#include "ODBC/Statement/ResultDescription.h"

#include <limits>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IDriver.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QuarnWStringHelper.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

namespace ResultDescriptionDetail
{
    // The largest 32-bit signed value, 2147483647, kept as SQLLEN, which may itself be wider.
    constexpr SQLLEN RD_MAX_LENGTH = std::numeric_limits<SQLINTEGER>::max();

    /// The bytes of one code unit of an encoding (UTF-16: 2, UTF-32: 4, else 1).
    SQLLEN RdCodeUnitSize(EncodingType in_encoding)
    {
        switch (in_encoding)
        {
            case ENC_UTF16_LE:
            case ENC_UTF16_BE:
                return 2;
            case ENC_UTF32_LE:
            case ENC_UTF32_BE:
                return 4;
            default:
                return 1;
        }
    }

    /// A length above what ODBC reports in 32 bits is not known.
    SQLLEN RdCapped(quarn_uint64 in_length)
    {
        // The comparison is made unsigned, before the cast, so a huge length cannot turn negative
        // and slip under the limit. 2147483647 is returned as it is; 2147483648 becomes
        // SQL_NO_TOTAL.
        return (in_length > static_cast<quarn_uint64>(RD_MAX_LENGTH)) ? SQL_NO_TOTAL : static_cast<SQLLEN>(in_length);
    }

    // An unnamed column gives an empty string, and its GetName is not asked.
    quarn_wstring RdName(DSI::DSIColumn& in_column)
    {
        quarn_wstring name;
        if (!in_column.IsUnnamed())
        {
            in_column.GetName(name);
        }
        return name;
    }
}

using namespace ResultDescriptionDetail;

// Null is accepted and gives a count of 0, yet m_areColumnsSet becomes true: a result known to
// have no columns differs from the state ClearColumns leaves.
void ResultDescription::SetColumns(DSI::IColumns* in_columns)
{
    m_columns = in_columns;
    m_count = (nullptr == in_columns) ? 0 : in_columns->GetColumnCount();
    m_areColumnsSet = true;
}

void ResultDescription::ClearColumns()
{
    m_columns = nullptr;
    m_count = 0;
    m_areColumnsSet = false;
}

// Turns ODBC's column numbers, which start at 1, into indexes from 0: with three columns, 1 to 3
// become 0 to 2. Number 0 must be refused before the subtraction, as the cast would make it index
// 65535. With no columns set, every number is refused.
DSI::DSIColumn& ResultDescription::GetColumn(SQLUSMALLINT in_column)
{
    if ((0 == in_column) || (in_column > m_count) || (nullptr == m_columns))
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"InvalidDescIndex"));
    }
    return *m_columns->GetColumn(static_cast<quarn_uint16>(in_column - 1));
}

// Fills just the outputs the caller gave a pointer for. The numeric ones come from
// GetNumericField, so they follow the same rules as SQLColAttribute. A negative buffer length is
// an error only when the name or its length is asked for.
void ResultDescription::Describe(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                 SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                 SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    DSI::DSIColumn& column = GetColumn(in_column);
    SqlTypeMetadata& metadata = *column.GetMetadata();
    if ((nullptr != out_name) || (nullptr != out_nameLength))
    {
        if (in_bufferLength < 0)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
        }
        bool truncated = false;
        // ODBC counts this buffer in characters but SQLColAttribute's in bytes; GetAttribute
        // passes the opposite flag.
        QuarnWStringHelper::DoExtract(RdName(column), true, out_name, static_cast<quarn_int16>(in_bufferLength),
                                      out_nameLength, &m_statement.GetDiagManager(), &truncated);
    }
    if (nullptr != out_dataType)
    {
        *out_dataType = static_cast<SQLSMALLINT>(GetNumericField(in_column, SQL_DESC_CONCISE_TYPE));
    }
    if (nullptr != out_columnSize)
    {
        // Approximate numeric types report their precision as the size only when the driver
        // property is 1; otherwise they report the length like other types.
        const bool precisionForApproximate =
            metadata.IsApproximateNumericType()
            && (1 == m_statement.GetParentConnection()->GetDriverPropertyValue(Quarn::DSI::DSI_DRIVER_DESCRIBE_OPTION, 0));
        // The length can be SQL_NO_TOTAL, which is negative and would become an enormous number as
        // SQLULEN. It is reported as 0, ODBC's answer for a size that cannot be determined.
        const SQLLEN size = GetNumericField(in_column, precisionForApproximate ? SQL_DESC_PRECISION : SQL_DESC_LENGTH);
        *out_columnSize = (size < 0) ? 0 : static_cast<SQLULEN>(size);
    }
    // For time and timestamp types the decimal digits are those of the fractional seconds, held as
    // the precision.
    if (nullptr != out_decimalDigits)
    {
        *out_decimalDigits = static_cast<SQLSMALLINT>(
            GetNumericField(in_column, metadata.IsTimeOrTimestampType() ? SQL_DESC_PRECISION : SQL_DESC_SCALE));
    }
    if (nullptr != out_nullable)
    {
        *out_nullable = static_cast<SQLSMALLINT>(GetNumericField(in_column, SQL_DESC_NULLABLE));
    }
}

// Decides which way GetAttribute goes. This list and the cases of GetCharacterField must stay the
// same: a field named only here would throw there, and one named only there would be sent to
// GetNumericField and refused.
bool ResultDescription::IsCharacterField(SQLUSMALLINT in_fieldIdentifier)
{
    switch (in_fieldIdentifier)
    {
        case SQL_DESC_NAME:
        case SQL_DESC_LABEL:
        case SQL_DESC_TABLE_NAME:
        case SQL_DESC_SCHEMA_NAME:
        case SQL_DESC_CATALOG_NAME:
        case SQL_DESC_BASE_COLUMN_NAME:
        case SQL_DESC_BASE_TABLE_NAME:
        case SQL_DESC_TYPE_NAME:
        case SQL_DESC_LITERAL_PREFIX:
        case SQL_DESC_LITERAL_SUFFIX:
        case SQL_DESC_LOCAL_TYPE_NAME:
            return true;
        default:
            return false;
    }
}

// The column is looked up before the field is examined, so when both are wrong the column number
// is the error reported.
quarn_wstring ResultDescription::GetCharacterField(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier)
{
    DSI::DSIColumn& column = GetColumn(in_column);
    const SqlTypeMetadata& metadata = *column.GetMetadata();
    quarn_wstring text;
    switch (in_fieldIdentifier)
    {
        case SQL_DESC_NAME:
            return RdName(column);
        case SQL_DESC_LABEL:
            column.GetLabel(text);
            return text;
        case SQL_DESC_TABLE_NAME:
            column.GetTableName(text);
            return text;
        case SQL_DESC_SCHEMA_NAME:
            column.GetSchemaName(text);
            return text;
        case SQL_DESC_CATALOG_NAME:
            column.GetCatalogName(text);
            return text;
        case SQL_DESC_BASE_COLUMN_NAME:
            return column.GetBaseColumnName();
        case SQL_DESC_BASE_TABLE_NAME:
            return column.GetBaseTableName();
        case SQL_DESC_TYPE_NAME:
            return metadata.GetTypeName();
        case SQL_DESC_LITERAL_PREFIX:
            return metadata.GetLiteralPrefix();
        case SQL_DESC_LITERAL_SUFFIX:
            return metadata.GetLiteralSuffix();
        case SQL_DESC_LOCAL_TYPE_NAME:
            return metadata.GetLocalTypeName();
        default:
            QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"InvalidDescFieldIdent"));
    }
}

// Gives the value of a numeric field as SQLLEN for both Describe and GetAttribute. Sizes that may
// be large go through RdCapped, so a caller must expect SQL_NO_TOTAL.
SQLLEN ResultDescription::GetNumericField(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier)
{
    // The count belongs to the whole result, so it is answered before the column check: it works
    // with any column number, and gives 0 when no columns are set.
    if (SQL_DESC_COUNT == in_fieldIdentifier)
    {
        return m_count;
    }
    DSI::DSIColumn& column = GetColumn(in_column);
    const SqlTypeMetadata& metadata = *column.GetMetadata();
    const SQLSMALLINT sqlType = metadata.GetSqlType();
    const quarn_uint64 columnSize = column.GetColumnSize();
    switch (in_fieldIdentifier)
    {
        case SQL_DESC_TYPE:
            return DescriptorHelper::GetVerboseType(sqlType);
        // The code reported for a type can depend on the ODBC version the statement's diagnostics
        // manager holds.
        case SQL_DESC_CONCISE_TYPE:
            return DescriptorHelper::AdaptConciseTypeWithOdbcVersion(sqlType,
                                                                     m_statement.GetDiagManager().GetODBCVersion());
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            return DescriptorHelper::GetDatetimeIntervalCode(sqlType);
        case SQL_DESC_LENGTH:
            // Exact numerics report their digits, so a DECIMAL(10,2) gives 10; other types give
            // the column size.
            return metadata.IsExactNumericType() ? metadata.GetPrecision() : RdCapped(columnSize);
        // The older SQL_COLUMN_PRECISION is kept apart from SQL_DESC_PRECISION because long
        // columns differ: a character column of size 40000 gives 40000 here and 0 there. Interval
        // types give their interval precision instead of a size.
        case SQL_COLUMN_PRECISION:
        case SQL_DESC_DATETIME_INTERVAL_PRECISION:
            if (metadata.IsExactNumericType())
            {
                return metadata.GetPrecision();
            }
            return metadata.IsIntervalType() ? static_cast<SQLLEN>(metadata.GetLengthOrIntervalPrecision())
                                             : RdCapped(columnSize);
        case SQL_DESC_PRECISION:
            if (metadata.IsApproximateNumericType() || metadata.IsExactNumericType() || metadata.IsIntervalType()
                || metadata.IsDatetimeType())
            {
                return metadata.GetPrecision();
            }
            // A precision is a 16-bit signed value in ODBC, so a size of 32767 is still reported
            // and 32768 gives 0.
            return (columnSize <= 32767) ? static_cast<SQLLEN>(columnSize) : 0;
        case SQL_DESC_SCALE:
        case SQL_COLUMN_SCALE:
            // Time, timestamp and interval types answer with their precision, the digits of the
            // fractional seconds, in place of a scale.
            return (metadata.IsTimeOrTimestampType() || metadata.IsIntervalType()) ? metadata.GetPrecision()
                                                                                     : metadata.GetScale();
        case SQL_DESC_OCTET_LENGTH:
        case SQL_COLUMN_LENGTH:
            if (metadata.IsWideCharacterType())
            {
                // Octets are characters times the code unit of the encoding, here the driver
                // manager's: 50 characters give 100 in UTF-16 and 200 in UTF-32. The cap applies
                // to the product, so a size that fits can still end as SQL_NO_TOTAL.
                return RdCapped(columnSize * RdCodeUnitSize(quarn_wstring::GetDriverManagerEncoding()));
            }
            if (metadata.IsCharacterType())
            {
                // Narrow text is measured in the application's encoding instead; with one-byte
                // code units, 50 characters give 50.
                return RdCapped(columnSize
                                * RdCodeUnitSize(m_statement.GetParentConnection()->GetApplicationEncoding()));
            }
            return metadata.IsBinaryType() ? RdCapped(columnSize) : static_cast<SQLLEN>(metadata.GetOctetLength());
        case SQL_DESC_DISPLAY_SIZE:
            // The size is clamped before the 32-bit cast, which would otherwise wrap: 4294967296
            // would become 0.
            return RdCapped(metadata.GetDisplaySize(static_cast<quarn_uint32>(
                (columnSize > 0xFFFFFFFFull) ? 0xFFFFFFFFull : columnSize)));
        case SQL_DESC_NULLABLE:
            return column.IsNullable();
        case SQL_DESC_UPDATABLE:
            return column.GetUpdatable();
        case SQL_DESC_SEARCHABLE:
            return column.GetSearchable();
        case SQL_DESC_AUTO_UNIQUE_VALUE:
            return column.IsAutoUnique() ? 1 : 0;
        case SQL_DESC_CASE_SENSITIVE:
            return column.IsCaseSensitive() ? 1 : 0;
        case SQL_DESC_UNSIGNED:
            return metadata.IsUnsigned() ? 1 : 0;
        case SQL_DESC_FIXED_PREC_SCALE:
            return metadata.IsFixedPrecScale() ? 1 : 0;
        case SQL_DESC_NUM_PREC_RADIX:
            return metadata.GetNumPrecRadix();
        case SQL_DESC_UNNAMED:
            return column.IsUnnamed() ? SQL_UNNAMED : SQL_NAMED;
        default:
            QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_FIELD_IDENT, ODBC_ERROR, u"InvalidDescFieldIdent"));
    }
}

// Sends the field to the text or the numeric path. A text field leaves out_numericAttribute
// untouched; a numeric one ignores the character buffer and its length, even a negative length.
void ResultDescription::GetAttribute(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                     SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                     SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute)
{
    if (IsCharacterField(in_fieldIdentifier))
    {
        if (in_bufferLength < 0)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
        }
        bool truncated = false;
        QuarnWStringHelper::DoExtract(GetCharacterField(in_column, in_fieldIdentifier), false, out_characterAttribute,
                                      static_cast<quarn_int16>(in_bufferLength), out_stringLength,
                                      &m_statement.GetDiagManager(), &truncated);
        return;
    }
    // Read even when no numeric output was given, so a wrong column or field is still reported.
    const SQLLEN value = GetNumericField(in_column, in_fieldIdentifier);
    if (nullptr != out_numericAttribute)
    {
        *out_numericAttribute = value;
    }
    // A numeric field reports the size of the value itself, 8 bytes where SQLLEN has 64 bits.
    if (nullptr != out_stringLength)
    {
        *out_stringLength = static_cast<SQLSMALLINT>(sizeof(SQLLEN));
    }
}
