// PVMetadataFilter: a pattern-value catalog argument, matched as LIKE with
// "%", "_" and the connection's escape string under the BINARY collation.
#pragma once

#include "DSI/Client/ICollation.h"
#include "DSI/Client/StringMetadataFilter.h"

namespace Quarn
{
namespace DSI
{
    class PVMetadataFilter : public StringMetadataFilter
    {
    public:
        /// An empty escape string means no escape character.
        PVMetadataFilter(IConnection* in_connection, const quarn_wstring& in_value, const quarn_wstring& in_escape,
                         quarn_int32 in_columnTag, bool in_isWide);

        Support::AutoPtr<DSIMetadataFilter> Clone() override;

        /// A null pattern passes every row; otherwise a NULL row fails.
        bool Matches() override;
        void LogFilter(Support::ILogger* in_log) override;
        void Accept(DSIMetadataRestrictionGenerator* in_generator) override;

        virtual quarn_wstring GetFilterValue() const { return m_value; }

        /// Whether the pattern holds "%", "_" or the escape string.
        virtual bool HasPatternCharacters() const;

    private:
        quarn_wstring m_value;
        quarn_wstring m_escape;
        Support::AutoPtr<ILikeMatcher> m_matcher;
    };
}
}
