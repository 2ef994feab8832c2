// IDMetadataFilter: a catalog argument read as an identifier (the statement's
// SQL_ATTR_METADATA_ID is on): a quoted identifier is taken as written and
// compared with the row's value exactly, an unquoted one without its
// trailing blanks and without regard to letter case.
#pragma once

#include "DSI/Client/StringMetadataFilter.h"

namespace Quarn
{
namespace DSI
{
    class IDMetadataFilter : public StringMetadataFilter
    {
    public:
        IDMetadataFilter(IConnection* in_connection, const quarn_wstring& in_value,
                         const quarn_wstring& in_identifierQuote, quarn_int32 in_columnTag, bool in_isWide);

        Support::AutoPtr<DSIMetadataFilter> Clone() override;

        /// A null identifier passes every row; otherwise a NULL row fails.
        bool Matches() override;
        void LogFilter(Support::ILogger* in_log) override;
        void Accept(DSIMetadataRestrictionGenerator* in_generator) override;

        /// The identifier after quote processing.
        virtual quarn_wstring GetFilterValue() const { return m_value; }

        /// Whether the argument was quoted, and so its letter case counts.
        bool IsQuoted() const { return m_isQuoted; }

    private:
        /// Copies an identifier that is already processed.
        IDMetadataFilter(IConnection* in_connection, const quarn_wstring& in_processedValue, bool in_isQuoted,
                         quarn_int32 in_columnTag, bool in_isWide);

        quarn_wstring m_value;
        bool m_isQuoted;
    };
}
}
