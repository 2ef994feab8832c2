// ImplRowDescriptor: the IRD, the columns of the statement's current result.
// It keeps no records: every field is read live from the statement's result
// description.  It is read-only but for the array status and rows processed
// pointers of its header.
#pragma once

#include "ODBC/Descriptor/Descriptor.h"

namespace Quarn
{
namespace ODBC
{
    class Statement;

    class ImplRowDescriptor : public Descriptor
    {
    public:
        ImplRowDescriptor(Statement& in_statement, Connection& in_connection);

        void GetField(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER out_value,
                      SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength,
                      bool in_lengthsInCharacters) override;
        void SetField(SQLSMALLINT in_record, SQLSMALLINT in_field, SQLPOINTER in_value,
                      SQLINTEGER in_bufferLength) override;
        bool HasRecord(SQLSMALLINT in_record) override;
        void CopyDesc(Descriptor& in_source) override;
        void GetRecord(DiagManager* in_diagnostics, SQLSMALLINT in_record, SQLWCHAR* out_name,
                       SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                       SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                       SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable) override;
        void SetRecord(SQLSMALLINT in_record, SQLSMALLINT in_type, SQLSMALLINT in_subType, SQLLEN in_length,
                       SQLSMALLINT in_precision, SQLSMALLINT in_scale, SQLPOINTER in_data, SQLLEN* in_stringLength,
                       SQLLEN* in_indicator) override;
        void RejectReadOnlyField(SQLSMALLINT in_field) override;
        bool IsHeaderField(SQLSMALLINT in_field) override;

    private:
        /// HY007 before a column list is set; 07009 for the bookmark column; SQL_NO_DATA past the last column.
        void CheckColumn(SQLSMALLINT in_record);

        Statement& m_statement;
    };
}
}
