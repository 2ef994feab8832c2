// The smallest data source the ODBC layer can start on: a driver that makes
// environments, environments that make connections, and an event handler
// that records what it is told.  The in-process tests register it as the
// driver factory; the test driver library registers it when it loads.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "DSI/DSIConnection.h"
#include "DSI/DSIDriver.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/SharedSingletonManager.h"

namespace QuarnOdbcTest
{
    using namespace Quarn::DSI;

    // The event codes the data source hears.
    constexpr quarn_int32 EVENT_START_ENV = 2;
    constexpr quarn_int32 EVENT_START_CONNECTION = 3;
    constexpr quarn_int32 EVENT_START_STATEMENT = 4;
    constexpr quarn_int32 EVENT_END = 5;

    typedef void (*EventRecorder)(quarn_int32, quarn_signed_native);

    void RecordEvent(quarn_int32 in_event, quarn_signed_native in_argument);

    /// Whether a driver started now gets an event handler, and what it does.
    struct EventLog
    {
        std::mutex m_lock;
        std::vector<std::pair<quarn_int32, quarn_signed_native>> m_events;
        bool m_enabled = false;
        EventRecorder m_recorder = &RecordEvent;
    };

    inline EventLog& Events()
    {
        static EventLog log;
        return log;
    }

    inline void RecordEvent(quarn_int32 in_event, quarn_signed_native in_argument)
    {
        std::lock_guard<std::mutex> lock(Events().m_lock);
        Events().m_events.emplace_back(in_event, in_argument);
    }

    inline void SetEventRecorder(EventRecorder in_recorder)
    {
        Events().m_recorder = in_recorder;
    }

    inline void DispatchEvent(quarn_int32 in_event, quarn_signed_native in_argument)
    {
        Events().m_recorder(in_event, in_argument);
    }

    class TestDSIConnection : public DSIConnection
    {
    public:
        explicit TestDSIConnection(IEnvironment* in_environment) : DSIConnection(in_environment, true) {}

        IStatement* CreateStatement() override { return nullptr; }
        void Disconnect() override {}
        bool IsValidCatalog(const quarn_wstring&) override { return true; }
        void DoReset() override {}
    };

    class TestDSIEnvironment : public DSIEnvironment
    {
    public:
        explicit TestDSIEnvironment(IDriver* in_driver) : DSIEnvironment(in_driver) {}

        IConnection* CreateConnection() override { return new TestDSIConnection(this); }
    };

    class TestDSIDriver : public DSIDriver
    {
    public:
        IEnvironment* CreateEnvironment() override { return new TestDSIEnvironment(this); }

        EventHandler GetEventHandler() override { return Events().m_enabled ? &DispatchEvent : nullptr; }
    };

    inline IDriver* MakeTestDSIDriver(void*& out_moduleHandle)
    {
        out_moduleHandle = reinterpret_cast<void*>(&MakeTestDSIDriver);
        return new TestDSIDriver();
    }
}
