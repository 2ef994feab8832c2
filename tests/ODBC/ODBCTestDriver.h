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
#include "DSI/DSIStatement.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/Exceptions/ErrorException.h"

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

    /// How the test data store behaves; the in-process tests change it, the
    /// driver library keeps the defaults.
    struct DataStoreConfig
    {
        /// The one password Connect accepts.
        quarn_wstring m_password = quarn_wstring(u"secret");
        /// Transactions are supported once connected.
        bool m_transactions = false;
        /// 0: no dialog can be shown; 1: the dialog fills what is asked; 2: the user cancels.
        int m_dialog = 0;
        /// What the dialog answers for the user name.
        quarn_wstring m_dialogUser = quarn_wstring(u"dlg");
        /// Dialogs shown so far.
        int m_dialogsShown = 0;
        int m_connects = 0;
        /// Commits so far, and whether the next one fails.
        int m_commits = 0;
        bool m_failNextCommit = false;
    };

    inline DataStoreConfig& StoreConfig()
    {
        static DataStoreConfig config;
        return config;
    }

    /// A data store that needs a host and credentials (Host: label "Server",
    /// any value; UID and PWD: any value) and offers an optional Port; it
    /// connects only with the configured password.
    /// The longest query timeout the test data store accepts; a longer one
    /// is replaced by it.
    constexpr quarn_unsigned_native TEST_MAX_QUERY_TIMEOUT = 30;

    /// A statement with the data store's default properties and a limit on
    /// the query timeout; it has no data engine yet.
    class TestDSIStatement : public DSIStatement
    {
    public:
        explicit TestDSIStatement(IConnection* in_connection) : DSIStatement(in_connection, true)
        {
            SetProperty(DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT,
                        Quarn::Support::AttributeData::MakeNewUIntNativeAttributeData(TEST_MAX_QUERY_TIMEOUT));
        }

        IDataEngine* CreateDataEngine() override { return nullptr; }
    };

    class TestDSIConnection : public DSIConnection
    {
    public:
        explicit TestDSIConnection(IEnvironment* in_environment) : DSIConnection(in_environment, true) {}

        IStatement* CreateStatement() override { return new TestDSIStatement(this); }
        void Disconnect() override {}
        bool IsValidCatalog(const quarn_wstring&) override { return true; }
        void DoReset() override {}

        void UpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                      DSIConnSettingResponseMap& out_response) override
        {
            Ask(in_settings, out_response, u"Host", u"Server", Quarn::Support::ConnectionSetting::SETTING_REQUIRED);
            Ask(in_settings, out_response, u"UID", u"", Quarn::Support::ConnectionSetting::SETTING_REQUIRED);
            Ask(in_settings, out_response, u"PWD", u"", Quarn::Support::ConnectionSetting::SETTING_REQUIRED);
            Ask(in_settings, out_response, u"Port", u"", Quarn::Support::ConnectionSetting::SETTING_OPTIONAL);
        }

        void Connect(const DSIConnSettingRequestMap& in_settings) override
        {
            const auto password = in_settings.find(quarn_wstring(u"PWD"));
            if ((in_settings.end() == password) || !(StoreConfig().m_password == password->second.GetWStringValue()))
            {
                throw Quarn::Support::ErrorException(Quarn::Support::PreformattedMessageTag(),
                                                     Quarn::Support::DIAG_INVALID_AUTH_SPEC, 1,
                                                     quarn_wstring(u"The user name or password is wrong."));
            }
            SetConnectionSettings(in_settings);
            if (StoreConfig().m_transactions)
            {
                DSIPropertyUtilities::SetTransactionSupport(this, 2);
            }
            ++StoreConfig().m_connects;
        }

        void BeginTransaction() override {}
        void Rollback() override {}
        void Commit() override
        {
            ++StoreConfig().m_commits;
            if (StoreConfig().m_failNextCommit)
            {
                StoreConfig().m_failNextCommit = false;
                throw Quarn::Support::ErrorException(Quarn::Support::PreformattedMessageTag(),
                                                     Quarn::Support::DIAG_GENERAL_ERROR, 2,
                                                     quarn_wstring(u"The commit failed."));
            }
        }

        bool CanPrompt(const ConnectionSettingsRequest&) override { return 0 != StoreConfig().m_dialog; }

        bool PromptDialog(DSIConnSettingResponseMap& io_response, DSIConnSettingRequestMap& io_settings, void*,
                          quarn_int32) override
        {
            ++StoreConfig().m_dialogsShown;
            if (2 == StoreConfig().m_dialog)
            {
                return false;
            }
            for (const auto& entry : io_response)
            {
                if (quarn_wstring(u"Host").IsEqual(entry.first, false))
                {
                    io_settings[entry.first] = Quarn::Support::Variant(quarn_wstring(u"dialoghost"));
                }
                else if (quarn_wstring(u"UID").IsEqual(entry.first, false))
                {
                    io_settings[entry.first] = Quarn::Support::Variant(StoreConfig().m_dialogUser);
                }
                else if (quarn_wstring(u"PWD").IsEqual(entry.first, false))
                {
                    io_settings[entry.first] = Quarn::Support::Variant(StoreConfig().m_password);
                }
            }
            return true;
        }

    private:
        static void Ask(const DSIConnSettingRequestMap& in_settings, DSIConnSettingResponseMap& io_response,
                        const char16_t* in_key, const char16_t* in_label, quarn_int32 in_kind)
        {
            if (in_settings.end() != in_settings.find(quarn_wstring(in_key)))
            {
                return;
            }
            Quarn::Support::ConnectionSetting setting(in_kind);
            setting.SetLabel(quarn_wstring(in_label));
            setting.AddValue(Quarn::Support::Variant(quarn_wstring(u"?")));
            io_response[quarn_wstring(in_key)] = setting;
        }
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
