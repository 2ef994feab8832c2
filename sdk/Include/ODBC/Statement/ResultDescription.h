// ResultDescription: the description of the statement's current result
// columns, read live from the result's column list: what SQLNumResultCols,
// SQLDescribeCol and SQLColAttribute answer.  It keeps no records of its
// own; the list belongs to the result (or to the prepared statement) and is
// set after every prepare and execution and cleared when the cursor closes.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumn;
    class IColumns;
}

namespace ODBC
{
    class Statement;

    class ResultDescription
    {
    public:
        explicit ResultDescription(Statement& in_statement) : m_statement(in_statement) {}

        /// The columns (none for a result without columns).
        void SetColumns(DSI::IColumns* in_columns);
        void ClearColumns();
        bool AreColumnsSet() const { return m_areColumnsSet; }
        quarn_uint16 GetCount() const { return m_count; }

        /// 07009 "InvalidDescIndex" for 0 or a column past the last.
        DSI::DSIColumn& GetColumn(SQLUSMALLINT in_column);

        /// The five answers of SQLDescribeCol; null pointers are skipped.
        void Describe(SQLUSMALLINT in_column, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                      SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                      SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);

        /// One column field as SQLColAttribute answers it.  Character fields
        /// go to the character buffer, numbers to the numeric one;
        /// "InvalidDescFieldIdent" (HY091) for a field no column has.
        void GetAttribute(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier, SQLPOINTER out_characterAttribute,
                          SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute);

        /// Whether the field is a character field of a column.
        static bool IsCharacterField(SQLUSMALLINT in_fieldIdentifier);

        /// The numeric value of a field (for those that are not character fields).
        SQLLEN GetNumericField(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier);
        Support::quarn_wstring GetCharacterField(SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier);

    private:
        Statement& m_statement;
        DSI::IColumns* m_columns = nullptr;
        quarn_uint16 m_count = 0;
        bool m_areColumnsSet = false;
    };
}
}
