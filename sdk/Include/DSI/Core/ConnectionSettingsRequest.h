// ConnectionSettingsRequest: the ODBC layer's request of connection settings
// (connection string and DSN entries) as the connection sees it: a view of
// the request map through which settings are added and read.
#pragma once

#include "Support/ConnectionSettingParser.h"

namespace Quarn
{
namespace DSI
{
    using Support::DSIConnSettingRequestMap;
    using Support::DSIConnSettingResponseMap;

    class ConnectionSettingsRequest
    {
    public:
        explicit ConnectionSettingsRequest(DSIConnSettingRequestMap& io_requestMap) : m_requestMap(io_requestMap) {}

        /// Stores (or replaces) one setting.
        void InsertSetting(const Support::quarn_wstring& in_name, const Support::Variant& in_value)
        {
            m_requestMap[in_name] = in_value;
        }

        const DSIConnSettingRequestMap& GetRequestMap() const { return m_requestMap; }

    private:
        DSIConnSettingRequestMap& m_requestMap;
    };
}
}
