// PSLimitChecker: the limits and reserved words a connection reports about its
// data source, enforced while one statement is parsed. Every violation is an
// SQL error of the engine, so the statement fails while it is being read.
//
// Lengths are counted in characters: UTF-16 code units for the names the
// grammar hands over as wide strings, code points for the UTF-8 texts the
// scanner hands over; a character literal is counted without its quotes and
// with each doubled quote as one. A limit of 0 means no limit.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <set>

namespace Quarn
{
namespace DSI
{
    class IConnection;
}

namespace SQLEngine
{
    using Support::quarn_wstring;

    class PSParseNode;

    class PSLimitChecker
    {
    public:
        /// Reads the limits and builds the reserved-keyword set; with limits
        /// off only the identifier length is read.
        PSLimitChecker(DSI::IConnection* in_connection, bool in_isEscapeSyntaxAllowed, bool in_skipLimitChecks);

        PSLimitChecker(const PSLimitChecker&) = default;
        PSLimitChecker& operator=(const PSLimitChecker&) = delete;

        /// "ReservedKeywordUsed" when the upper-cased name is reserved.
        void CheckKeywordViolation(const quarn_wstring& in_name) const;

        void CheckCatalogNameLen(const quarn_wstring& in_name) const;
        void CheckColumnNameLen(const quarn_wstring& in_name) const;
        void CheckProcedureNameLen(const quarn_wstring& in_name) const;
        void CheckSchemaNameLen(const quarn_wstring& in_name) const;
        void CheckTableNameLen(const quarn_wstring& in_name) const;

        /// A NUL-terminated UTF-8 name as the scanner delivers it.
        void CheckIdentifierLen(const char* in_identifier) const;

        /// A NUL-terminated UTF-8 character literal with its enclosing quotes,
        /// doubled quotes already made one.
        void CheckCharLiteralLen(const char* in_literal) const;

        void CheckStatementLen(quarn_uint32 in_length) const;

        void AddColumnInSelect();
        void AddColumnInOrderBy();
        void AddColumnInGroupBy();
        void AddTableInSelect();
        void ResetCounters();

        bool IsEscapeSyntaxAllowed() const { return m_isEscapeSyntaxAllowed; }

        /// Whether the connection supports the return escape for the DML
        /// statement of the node; raises the "REC...NotSupported" errors.
        void CheckReturnEscape(PSParseNode& in_returnEscapeNode) const;

        /// Characters of NUL-terminated UTF-8 text (bytes that start a code point).
        static quarn_uint32 CountUtf8Characters(const char* in_text, quarn_size_t in_byteLength);

    private:
        bool IsLimited(quarn_uint32 in_limit) const { return !m_skipLimitChecks && (0 != in_limit); }

        quarn_wstring m_keywords;
        quarn_uint32 m_maxCharLiteralLen;
        quarn_uint32 m_maxStatementLen;
        quarn_uint16 m_maxCatalogNameLen;
        quarn_uint16 m_maxColumnNameLen;
        quarn_uint16 m_maxIdentifierLen;
        quarn_uint16 m_maxProcedureNameLen;
        quarn_uint16 m_maxSchemaNameLen;
        quarn_uint16 m_maxTableNameLen;
        quarn_uint16 m_maxColumnsInGroupBy;
        quarn_uint16 m_maxColumnsInOrderBy;
        quarn_uint16 m_maxColumnsInSelect;
        quarn_uint16 m_maxTablesInSelect;
        std::set<quarn_wstring> m_reservedKeywords;
        DSI::IConnection* m_connection;
        quarn_uint16 m_columnsInSelect;
        quarn_uint16 m_columnsInOrderBy;
        quarn_uint16 m_columnsInGroupBy;
        quarn_uint16 m_tablesInSelect;
        bool m_isEscapeSyntaxAllowed;
        bool m_skipLimitChecks;
    };
}
}
