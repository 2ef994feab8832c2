// PSLimitChecker: the connection's limits, read once per parse.
#include "SQLEngine/Parser/PSLimitChecker.h"

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSUtf8Text.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

#include <cstring>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using Support::LocalizableStringVecBuilder;
    using Support::NumberConverter;

    quarn_uint32 ReadUInt32(DSI::IConnection& in_connection, quarn_int32 in_key)
    {
        const DSI::DSIPropertyValue value = in_connection.GetProperty(in_key);
        return value ? value->GetUInt32Value() : 0;
    }

    quarn_uint16 ReadUInt16(DSI::IConnection& in_connection, quarn_int32 in_key)
    {
        const DSI::DSIPropertyValue value = in_connection.GetProperty(in_key);
        return value ? value->GetUInt16Value() : 0;
    }

    /// The text and the limit of a broken length limit.
    [[noreturn]] void ThrowLengthExceeded(QRSqlErrorType in_type, const quarn_wstring& in_text, quarn_uint32 in_limit)
    {
        QR_THROW(QRSqlErrorException(
            in_type,
            LocalizableStringVecBuilder(2)
                .AddParameter(in_text)
                .AddParameter(NumberConverter::ConvertUInt32ToWString(in_limit))
                .GetParameters()));
    }

    [[noreturn]] void ThrowCountExceeded(QRSqlErrorType in_type, quarn_uint32 in_limit)
    {
        QR_THROW(QRSqlErrorException(
            in_type,
            LocalizableStringVecBuilder(1).AddParameter(NumberConverter::ConvertUInt32ToWString(in_limit)).GetParameters()));
    }
}

PSLimitChecker::PSLimitChecker(
    DSI::IConnection* in_connection,
    bool in_isEscapeSyntaxAllowed,
    bool in_skipLimitChecks) :
    m_maxCharLiteralLen(0),
    m_maxStatementLen(0),
    m_maxCatalogNameLen(0),
    m_maxColumnNameLen(0),
    m_maxIdentifierLen(0),
    m_maxProcedureNameLen(0),
    m_maxSchemaNameLen(0),
    m_maxTableNameLen(0),
    m_maxColumnsInGroupBy(0),
    m_maxColumnsInOrderBy(0),
    m_maxColumnsInSelect(0),
    m_maxTablesInSelect(0),
    m_connection(in_connection),
    m_columnsInSelect(0),
    m_columnsInOrderBy(0),
    m_columnsInGroupBy(0),
    m_tablesInSelect(0),
    m_isEscapeSyntaxAllowed(in_isEscapeSyntaxAllowed),
    m_skipLimitChecks(in_skipLimitChecks)
{
    QUARN_ASSERT(in_connection);
    using namespace DSI;
    m_maxIdentifierLen = ReadUInt16(*in_connection, DSI_CONN_MAX_IDENTIFIER_LEN);
    if (in_skipLimitChecks)
    {
        return;
    }
    const DSIPropertyValue keywords = in_connection->GetProperty(DSI_CONN_KEYWORDS);
    if (keywords)
    {
        m_keywords = keywords->GetWStringValue();
    }
    m_maxCharLiteralLen = ReadUInt32(*in_connection, DSI_CONN_MAX_CHAR_LITERAL_LEN);
    m_maxStatementLen = ReadUInt32(*in_connection, DSI_CONN_MAX_STATEMENT_LEN);
    m_maxCatalogNameLen = ReadUInt16(*in_connection, DSI_CONN_MAX_CATALOG_NAME_LEN);
    m_maxColumnNameLen = ReadUInt16(*in_connection, DSI_CONN_MAX_COLUMN_NAME_LEN);
    m_maxColumnsInGroupBy = ReadUInt16(*in_connection, DSI_CONN_MAX_COLUMNS_IN_GROUP_BY);
    m_maxColumnsInOrderBy = ReadUInt16(*in_connection, DSI_CONN_MAX_COLUMNS_IN_ORDER_BY);
    m_maxColumnsInSelect = ReadUInt16(*in_connection, DSI_CONN_MAX_COLUMNS_IN_SELECT);
    m_maxProcedureNameLen = ReadUInt16(*in_connection, DSI_CONN_MAX_PROCEDURE_NAME_LEN);
    m_maxSchemaNameLen = ReadUInt16(*in_connection, DSI_CONN_MAX_SCHEMA_NAME_LEN);
    m_maxTableNameLen = ReadUInt16(*in_connection, DSI_CONN_MAX_TABLE_NAME_LEN);
    m_maxTablesInSelect = ReadUInt16(*in_connection, DSI_CONN_MAX_TABLES_IN_SELECT);

    // Entries are trimmed, so that "FOO, BAR" reserves BAR; empty entries
    // reserve nothing. Upper-casing is locale-independent, so a statement
    // means the same on every machine.
    if (0 < m_keywords.GetLength())
    {
        const quarn_wstring comma(u",");
        quarn_int32 position = 0;
        while (-1 != position)
        {
            quarn_wstring entry = m_keywords.Tokenize(position, comma);
            if (-1 == position && 0 == entry.GetLength())
            {
                break;
            }
            entry.Trim();
            if (0 < entry.GetLength())
            {
                entry.ToUpper(Support::CASE_LOCALE_US);
                m_reservedKeywords.insert(entry);
            }
        }
    }
}

void PSLimitChecker::CheckKeywordViolation(const quarn_wstring& in_name) const
{
    if (m_reservedKeywords.empty())
    {
        return;
    }
    quarn_wstring upper(in_name);
    upper.ToUpper(Support::CASE_LOCALE_US);
    if (m_reservedKeywords.end() != m_reservedKeywords.find(upper))
    {
        QR_THROW(QRSqlErrorException(
            QR_ERR_RESERVED_KEYWORD_USED, LocalizableStringVecBuilder(1).AddParameter(in_name).GetParameters()));
    }
}

#define QUARN_PS_NAME_CHECK(Operation, Limit, ErrorType)                                         \
    void PSLimitChecker::Operation(const quarn_wstring& in_name) const                          \
    {                                                                                           \
        if (IsLimited(Limit) && (static_cast<quarn_uint32>(in_name.GetLength()) > (Limit)))     \
        {                                                                                       \
            ThrowLengthExceeded(ErrorType, in_name, Limit);                                     \
        }                                                                                       \
    }

QUARN_PS_NAME_CHECK(CheckCatalogNameLen, m_maxCatalogNameLen, QR_ERR_MAX_CATALOG_NAME_LEN_EXCEEDED)
QUARN_PS_NAME_CHECK(CheckColumnNameLen, m_maxColumnNameLen, QR_ERR_MAX_COLUMN_NAME_LEN_EXCEEDED)
QUARN_PS_NAME_CHECK(CheckProcedureNameLen, m_maxProcedureNameLen, QR_ERR_MAX_PROCEDURE_NAME_LEN_EXCEEDED)
QUARN_PS_NAME_CHECK(CheckSchemaNameLen, m_maxSchemaNameLen, QR_ERR_MAX_SCHEMA_NAME_LEN_EXCEEDED)
QUARN_PS_NAME_CHECK(CheckTableNameLen, m_maxTableNameLen, QR_ERR_MAX_TABLE_NAME_LEN_EXCEEDED)
#undef QUARN_PS_NAME_CHECK

quarn_uint32 PSLimitChecker::CountUtf8Characters(const char* in_text, quarn_size_t in_byteLength)
{
    quarn_uint32 count = 0;
    for (quarn_size_t i = 0; i < in_byteLength; ++i)
    {
        count += (0x80 != (static_cast<unsigned char>(in_text[i]) & 0xC0)) ? 1 : 0;
    }
    return count;
}

void PSLimitChecker::CheckIdentifierLen(const char* in_identifier) const
{
    QUARN_ASSERT(in_identifier);
    // Unlike the other limits this one holds with limits off too; 0 still
    // means no limit, as for every other length a data source reports.
    if ((0 != m_maxIdentifierLen) &&
        (CountUtf8Characters(in_identifier, std::strlen(in_identifier)) > m_maxIdentifierLen))
    {
        ThrowLengthExceeded(QR_ERR_MAX_IDENTIFIER_LEN_EXCEEDED, PSDecodeUtf8(in_identifier), m_maxIdentifierLen);
    }
}

void PSLimitChecker::CheckCharLiteralLen(const char* in_literal) const
{
    QUARN_ASSERT(in_literal);
    if (!IsLimited(m_maxCharLiteralLen))
    {
        return;
    }
    const quarn_size_t length = std::strlen(in_literal);
    const quarn_size_t inner = (length >= 2) ? length - 2 : 0;
    if (CountUtf8Characters(in_literal + (length >= 2 ? 1 : 0), inner) > m_maxCharLiteralLen)
    {
        ThrowLengthExceeded(QR_ERR_MAX_CHAR_LITERAL_LEN_EXCEEDED, PSDecodeUtf8(in_literal), m_maxCharLiteralLen);
    }
}

void PSLimitChecker::CheckStatementLen(quarn_uint32 in_length) const
{
    if (IsLimited(m_maxStatementLen) && (in_length > m_maxStatementLen))
    {
        ThrowCountExceeded(QR_ERR_MAX_STATEMENT_LEN_EXCEEDED, m_maxStatementLen);
    }
}

#define QUARN_PS_COUNTER(Operation, Count, Limit, ErrorType)                                     \
    void PSLimitChecker::Operation()                                                            \
    {                                                                                           \
        ++(Count);                                                                              \
        if (IsLimited(Limit) && ((Count) > (Limit)))                                            \
        {                                                                                       \
            ThrowCountExceeded(ErrorType, Limit);                                               \
        }                                                                                       \
    }

QUARN_PS_COUNTER(AddColumnInSelect, m_columnsInSelect, m_maxColumnsInSelect, QR_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED)
QUARN_PS_COUNTER(AddColumnInOrderBy, m_columnsInOrderBy, m_maxColumnsInOrderBy, QR_ERR_MAX_COLUMNS_IN_ORDER_BY_EXCEEDED)
QUARN_PS_COUNTER(AddColumnInGroupBy, m_columnsInGroupBy, m_maxColumnsInGroupBy, QR_ERR_MAX_COLUMNS_IN_GROUP_BY_EXCEEDED)
QUARN_PS_COUNTER(AddTableInSelect, m_tablesInSelect, m_maxTablesInSelect, QR_ERR_MAX_TABLES_IN_SELECT_EXCEEDED)
#undef QUARN_PS_COUNTER

void PSLimitChecker::ResetCounters()
{
    m_columnsInSelect = 0;
    m_columnsInOrderBy = 0;
    m_columnsInGroupBy = 0;
    m_tablesInSelect = 0;
}

void PSLimitChecker::CheckReturnEscape(PSParseNode& in_returnEscapeNode) const
{
    QUARN_ASSERT(in_returnEscapeNode.GetNonTerminalType() == PS_NT_RETURN_ESCAPE);
    QUARN_ASSERT(
        (in_returnEscapeNode.GetChildCount() == 2) &&
        (in_returnEscapeNode.GetChild(0)->GetNonTerminalType() == PS_NT_COLUMN_NAME_LIST));

    const quarn_uint32 mask = ReadUInt32(*m_connection, DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE);
    const quarn_uint32 SINGLE_ROW_INSERT = 0x1;
    const quarn_uint32 MULTI_ROW_INSERT = 0x4;
    const quarn_uint32 INSERT_FROM_QUERY = 0x10;
    const quarn_uint32 UPDATE = 0x40;
    const quarn_uint32 DELETE = 0x100;

    PSParseNode& dmlStatement = *in_returnEscapeNode.GetChild(1);
    const auto require = [mask](quarn_uint32 in_bits, QRSqlErrorType in_error) {
        if (in_bits != (mask & in_bits))
        {
            QR_THROW(QRSqlErrorException(in_error));
        }
    };
    switch (dmlStatement.GetNonTerminalType())
    {
        case PS_NT_DELETE_STATEMENT_SEARCHED:
            require(DELETE, QR_ERR_REC_DELETE_NOT_SUPPORTED);
            return;
        case PS_NT_UPDATE_STATEMENT_SEARCHED:
            require(UPDATE, QR_ERR_REC_UPDATE_NOT_SUPPORTED);
            return;
        case PS_NT_INSERT_STATEMENT:
        {
            QUARN_ASSERT(
                (dmlStatement.GetChildCount() == 2) &&
                (dmlStatement.GetChild(1)->GetNonTerminalType() == PS_NT_INSERT_LIST));
            PSParseNode& insertList = *dmlStatement.GetChild(1);
            if (PS_DT_FLAG == insertList.GetDataType())
            {
                QUARN_ASSERT(PS_FLAG_DEFAULT == insertList.GetFlagValue());
                require(SINGLE_ROW_INSERT, QR_ERR_REC_SINGLE_VALUE_INSERT_NOT_SUPPORTED);
                return;
            }
            QUARN_ASSERT(insertList.GetChildCount() == 2);
            PSParseNode& source = *insertList.GetChild(1);
            if ((PS_DT_PARENT == source.GetDataType()) && (PS_NT_TABLE_VALUE_LIST == source.GetNonTerminalType()))
            {
                QUARN_ASSERT(source.GetChildCount());
                if (1 == source.GetChildCount())
                {
                    require(SINGLE_ROW_INSERT, QR_ERR_REC_SINGLE_VALUE_INSERT_NOT_SUPPORTED);
                }
                else
                {
                    require(SINGLE_ROW_INSERT | MULTI_ROW_INSERT, QR_ERR_REC_MULTI_VALUE_INSERT_NOT_SUPPORTED);
                }
                return;
            }
            require(INSERT_FROM_QUERY, QR_ERR_REC_INSERT_SELECT_NOT_SUPPORTED);
            return;
        }
        default:
            QR_THROW_INVALID_PARSE_TREE();
    }
}
}
}
