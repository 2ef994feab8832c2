// IStatement: the statement handle's object of a data source, with its
// property map keyed by the DSI statement keys.  Batch execution is built
// once here, on top of the statement's other operations, so that every data
// source offers it.
#pragma once

#include "DSI/Core/DSIStmtProperties.h"
#include "DSI/Core/IBatchResult.h"
#include "DSI/Core/IMessageSource.h"
#include "Support/AutoPtr.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

namespace Quarn
{
namespace Support
{
    class ILogger;
    class IWarningListener;
}

namespace DSI
{
    class IConnection;
    class IDataEngine;
    class InterceptingWarningListener;

    class IStatement
    {
    public:
        /// Both out of line: only there is the batch interceptor a whole type.
        IStatement();
        /// Deletes the batch interceptor.
        virtual ~IStatement();

        IStatement(const IStatement&) = delete;
        IStatement& operator=(const IStatement&) = delete;

        virtual Support::SharedPtr<IMessageSource> GetMessageSource() = 0;
        virtual Support::IWarningListener* GetWarningListener() = 0;
        virtual void RegisterWarningListener(Support::IWarningListener* in_listener) = 0;

        /// Empties io_properties, then fills it with copies of every property.
        virtual void GetProperties(DSIStmtPropertyMap& io_properties) = 0;

        /// A new data engine, owned by the caller.
        virtual IDataEngine* CreateDataEngine() = 0;

        /// Runs each text in turn, each on a data engine of its own, as a
        /// statement without parameters that must give exactly one row count.
        /// The failure of one text becomes its entry; with the connection's
        /// stop-on-error flag set, the texts after the first such entry do not
        /// run.  The statement's warning listener is replaced while the batch
        /// runs and registered again afterwards.
        virtual Support::AutoPtr<IBatchResult> ExecuteBatch(const std::vector<quarn_wstring>& in_statements);

        virtual Support::AttributeData* GetCustomProperty(quarn_int32 in_key) = 0;
        virtual Support::AttributeType GetCustomPropertyType(quarn_int32 in_key) = 0;
        virtual Support::ILogger* GetLog() = 0;

        /// The supported value closest to in_value (owned by the caller), or null.
        virtual Support::AttributeData* GetLimits(quarn_int32 in_key, const Support::AttributeData* in_value) = 0;

        virtual IConnection* GetParentConnection() = 0;

        /// The stored value itself; valid until the key is set again.
        virtual Support::AttributeData* GetProperty(quarn_int32 in_key) = 0;

        virtual bool IsCustomProperty(quarn_int32 in_key) = 0;
        virtual bool IsValueSupported(quarn_int32 in_key, const Support::AttributeData* in_value) = 0;
        virtual void SetCursorName(const quarn_wstring& in_cursorName) = 0;

        /// Both setters take in_value over.
        virtual void SetCustomProperty(quarn_int32 in_key, Support::AttributeData* in_value) = 0;
        virtual void SetProperty(quarn_int32 in_key, Support::AttributeData* in_value) = 0;

        /// The ODBC layer's cancel reached a cancellable section of work.
        virtual void OnCancel() = 0;

        /// A new section of work begins while a cancel is still noted.
        virtual void ClearCancel() = 0;

        typedef std::chrono::steady_clock Clock;

        /// The deadline of the ODBC call running on the statement, taken when
        /// the call began from its query timeout (none: no query timeout, or
        /// no call).  Every request and wait of the call's work gets what is
        /// left of it, so that the call ends at its query timeout however
        /// many steps its work takes.  Read from any thread of the call.
        /// Inline: every call of the statement reads it on its way in.
        std::optional<Clock::time_point> GetCallDeadline() const
        {
            const Clock::rep ticks = m_callDeadline.load(std::memory_order_acquire);
            if (0 == ticks)
            {
                return std::nullopt;
            }
            return Clock::time_point(Clock::duration(ticks));
        }

        void SetCallDeadline(std::optional<Clock::time_point> in_deadline)
        {
            // A deadline that falls on the epoch itself is a tick later: 0 is none.
            const Clock::rep ticks = in_deadline ? in_deadline->time_since_epoch().count() : 0;
            m_callDeadline.store((in_deadline && (0 == ticks)) ? 1 : ticks, std::memory_order_release);
        }

    private:
        /// Clock ticks of the deadline since the clock's epoch; 0 for none.
        std::atomic<Clock::rep> m_callDeadline{0};

        /// Made by the first batch and kept for the later ones.
        Support::AutoPtr<InterceptingWarningListener> m_batchInterceptor;
    };
}
}
