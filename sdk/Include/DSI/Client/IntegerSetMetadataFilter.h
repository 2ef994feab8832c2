// IntegerSetMetadataFilter: a list of integers (the kinds of user-defined
// types); a row passes when its value is one of them.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    class IConnection;

    class IntegerSetMetadataFilter : public DSIMetadataFilter
    {
    public:
        IntegerSetMetadataFilter(IConnection* in_connection, quarn_int32 in_columnTag,
                                 const std::vector<quarn_int32>& in_values);

        Support::AutoPtr<DSIMetadataFilter> Clone() override;

        /// An empty set passes every row; otherwise a NULL row fails.
        bool Matches() override;
        Support::SqlData* GetSqlData() override { return m_data.Get(); }
        void LogFilter(Support::ILogger* in_log) override;
        void Accept(DSIMetadataRestrictionGenerator* in_generator) override;

        const std::vector<quarn_int32>& GetValues() const { return m_values; }

        /// The values in decimal, joined by "," without blanks.
        const Support::quarn_wstring& GetValuesText() const { return m_valuesText; }

    private:
        std::vector<quarn_int32> m_values;
        Support::quarn_wstring m_valuesText;
        Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
        Support::AutoPtr<Support::SqlData> m_data;
        IConnection* m_connection;
    };
}
}
