// COStatement: the data source's statement; it makes the statement's data
// engine and keeps every statement property of the interface's base.
#pragma once

#include "DSI/Core/DSIStatement.h"

#include <atomic>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COStatement : public DSI::DSIStatement
    {
    public:
        explicit COStatement(DSI::IConnection* in_connection);
        ~COStatement() override = default;

        // A new data engine of the statement, owned by the caller.
        DSI::IDataEngine* CreateDataEngine() override;

        // No maximum length of character and binary data is kept: the
        // fetch never cuts a value to one, so SQL_ATTR_MAX_LENGTH takes only
        // 0 and any other value is changed to 0 (01S02).
        bool IsValueSupported(quarn_int32 in_key, const Support::AttributeData* in_value) override;
        Support::AttributeData* GetLimits(quarn_int32 in_key, const Support::AttributeData* in_value) override;

        // Set by SQLCancel (or an expired query timeout) while a call runs,
        // cleared when the next call starts: a request that runs before the
        // ODBC layer holds an executor of it (a CQL text runs while it is
        // prepared) still sees the cancel.
        void OnCancel() override { m_canceled.store(true, std::memory_order_release); }
        void ClearCancel() override { m_canceled.store(false, std::memory_order_release); }
        std::atomic<bool>* GetCancelFlag() { return &m_canceled; }

    private:
        std::atomic<bool> m_canceled{false};
    };

    // The cancel flag of a driver statement; null for any other statement.
    inline std::atomic<bool>* StatementCancelFlag(DSI::IStatement* in_statement)
    {
        COStatement* statement = dynamic_cast<COStatement*>(in_statement);
        return (nullptr == statement) ? nullptr : statement->GetCancelFlag();
    }
}
}
