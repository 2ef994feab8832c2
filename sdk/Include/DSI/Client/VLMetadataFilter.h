// VLMetadataFilter: a value-list catalog argument (the table types of
// SQLTables): a comma-separated list whose entries may be quoted; a row
// passes when its value equals an entry without regard to letter case.
#pragma once

#include "DSI/Client/StringMetadataFilter.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class VLMetadataFilter : public StringMetadataFilter
    {
    public:
        /// "InvalidFilterVal" for a list with an empty place at its end (",,").
        VLMetadataFilter(IConnection* in_connection, const quarn_wstring& in_value,
                         const quarn_wstring& in_identifierQuote, quarn_int32 in_columnTag, bool in_isWide);

        Support::AutoPtr<DSIMetadataFilter> Clone() override;

        /// An empty list (a null value or "%") passes every row, an empty
        /// text none; otherwise a NULL row fails.
        bool Matches() override;
        void LogFilter(Support::ILogger* in_log) override;
        void Accept(DSIMetadataRestrictionGenerator* in_generator) override;

        /// The list as given.
        virtual quarn_wstring GetFilterValue() const { return m_value; }

        const std::vector<quarn_wstring>& GetFilterList() const { return m_list; }

    private:
        /// Copies a list that is already parsed.
        VLMetadataFilter(const VLMetadataFilter& in_other);

        void ParseFilter(const quarn_wstring& in_identifierQuote);

        quarn_wstring m_value;
        std::vector<quarn_wstring> m_list;
        bool m_matchNothing;
    };
}
}
