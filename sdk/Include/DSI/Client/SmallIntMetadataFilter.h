// SmallIntMetadataFilter: a small-integer catalog argument (the data type of
// SQLGetTypeInfo, the scope of SQLSpecialColumns).  The scope is a lower
// bound: a wider scope also serves a narrower request.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;

    class SmallIntMetadataFilter : public DSIMetadataFilter
    {
    public:
        SmallIntMetadataFilter(IConnection* in_connection, quarn_int32 in_columnTag, quarn_int16 in_value);

        Support::AutoPtr<DSIMetadataFilter> Clone() override;
        bool Matches() override;
        Support::SqlData* GetSqlData() override { return m_data.Get(); }
        void LogFilter(Support::ILogger* in_log) override;
        void Accept(DSIMetadataRestrictionGenerator* in_generator) override;

        virtual quarn_int16 GetFilterValue() const { return m_value; }

    private:
        quarn_int16 m_value;
        Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
        Support::AutoPtr<Support::SqlData> m_data;
        IConnection* m_connection;
    };
}
}
