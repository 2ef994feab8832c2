// DSIStatement: the base of a data source's statement. It keeps the
// statement properties, checks values against their limit pairs and names
// the limit to substitute; a data source adds only CreateDataEngine.
#pragma once

#include "DSI/Core/IStatement.h"

namespace Quarn
{
namespace DSI
{
    class DSIStatement : public IStatement
    {
    public:
        ~DSIStatement() override;

        Support::SharedPtr<IMessageSource> GetMessageSource() override;
        Support::IWarningListener* GetWarningListener() override { return m_warningListener; }
        void RegisterWarningListener(Support::IWarningListener* in_listener) override { m_warningListener = in_listener; }
        void GetProperties(DSIStmtPropertyMap& io_properties) override;

        /// The base has no custom properties: both raise "CustomPropNotFound" (HY092).
        Support::AttributeData* GetCustomProperty(quarn_int32 in_key) override;
        Support::AttributeType GetCustomPropertyType(quarn_int32 in_key) override;

        Support::ILogger* GetLog() override;
        Support::AttributeData* GetLimits(quarn_int32 in_key, const Support::AttributeData* in_value) override;
        IConnection* GetParentConnection() override { return m_connection; }

        /// Raises "DSIStmtPropNotFound" for a key that is not stored.
        Support::AttributeData* GetProperty(quarn_int32 in_key) override;

        bool IsCustomProperty(quarn_int32) override { return false; }

        /// Raises "DSIStmtPropLimitNotFound" for a key with neither a limit
        /// pair nor a fixed set of values.
        bool IsValueSupported(quarn_int32 in_key, const Support::AttributeData* in_value) override;

        void SetCursorName(const quarn_wstring&) override {}

        /// Destroys the value and raises "CustomPropNotFound".
        void SetCustomProperty(quarn_int32 in_key, Support::AttributeData* in_value) override;

        void SetProperty(quarn_int32 in_key, Support::AttributeData* in_value) override;
        void OnCancel() override {}
        void ClearCancel() override {}

    protected:
        /// With in_loadDefaults false the derived class fills the map.
        DSIStatement(IConnection* in_connection, bool in_loadDefaults);

    private:
        struct Limits
        {
            bool m_hasMax = false;
            bool m_hasMin = false;
            quarn_unsigned_native m_max = 0;
            quarn_unsigned_native m_min = 0;
        };

        /// False for a key without a limit pair.
        bool ReadLimits(quarn_int32 in_key, Limits& out_limits, std::pair<quarn_int32, quarn_int32>& out_keys);

        DSIStmtPropertyMap m_properties;
        /// The stored DSI_STMT_QUERY_TIMEOUT, which every statement call
        /// that can be canceled reads: kept beside the map by SetProperty.
        Support::AttributeData* m_queryTimeout = nullptr;
        Support::IWarningListener* m_warningListener;
        IConnection* m_connection;
    };
}
}
