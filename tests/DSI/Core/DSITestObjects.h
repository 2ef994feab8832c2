// A driver, an environment, a connection and a statement of the smallest
// kind, and a logger that keeps every line, for the tests of the interface's
// bases.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/DSIDriver.h"
#include "DSI/Core/DSIEnvironment.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Core/DSIStatement.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/ILogger.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

namespace QuarnDsiCoreTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Lets a test steer and observe the interface's base classes through small subclasses. Public
    // flags and a callable decide what an overridden hook returns or throws, while counters and
    // lists record that it ran. Objects are built from the outside in: an environment takes a
    // driver, a connection an environment, a statement a connection. The logger keeps formatted
    // lines under a level tag, guarded by one mutex, so tests can read them back by tag. The guard
    // and the encoding helper set process-wide state that such objects may need first.
    class LineLogger : public ILogger
    {
    public:
        quarn_string GetLocale() override { return "en-US"; }
        LogLevel GetLogLevel() override { return LOG_TRACE; }
        void SetLocale(const quarn_string&) override {}
        void SetLogLevel(LogLevel) override {}
        // This overload keeps nothing, so an error logged as an exception does not show up in
        // Lines("ERROR"); only the formatted overload does.
        void LogError(const char*, const char*, const char*, const ErrorException&) override {}
        void LogFunctionEntrance(const char*, const char*, const char*) override {}

// Each generated method must open and close its own va_list, since the variable arguments can be
// reached only from the function that received them; Record just consumes the list.
#define QUARN_DSI_TEST_LOG(name, tag)                                                               \
    void name(const char*, const char*, const char*, const char* in_format, ...) override            \
    {                                                                                               \
        va_list args;                                                                               \
        va_start(args, in_format);                                                                  \
        Record(tag, in_format, args);                                                               \
        va_end(args);                                                                               \
    }
        QUARN_DSI_TEST_LOG(LogDebug, "DEBUG")
        QUARN_DSI_TEST_LOG(LogError, "ERROR")
        QUARN_DSI_TEST_LOG(LogFatal, "FATAL")
        QUARN_DSI_TEST_LOG(LogInfo, "INFO")
        QUARN_DSI_TEST_LOG(LogTrace, "TRACE")
        QUARN_DSI_TEST_LOG(LogWarning, "WARNING")
#undef QUARN_DSI_TEST_LOG

        std::vector<std::string> Lines(const std::string& in_tag)
        {
            // Returns copies made under the lock, so the result stays valid while other threads go
            // on logging. The tag must match exactly, and lines keep the order in which they were
            // recorded.
            std::lock_guard<std::mutex> lock(m_lock);
            std::vector<std::string> result;
            for (const auto& line : m_lines)
            {
                if (line.first == in_tag)
                {
                    result.push_back(line.second);
                }
            }
            return result;
        }

    private:
        void Record(const char* in_tag, const char* in_format, va_list in_args)
        {
            // A line keeps at most 1023 characters, as vsnprintf cuts the rest and ends the text.
            // Zero-filling makes a null format record an empty line instead of stray memory.
            char buffer[1024] = {};
            if (in_format != nullptr)
            {
                std::vsnprintf(buffer, sizeof(buffer), in_format, in_args);
            }
            // Taken only after formatting, so threads wait for each other just for the append.
            std::lock_guard<std::mutex> lock(m_lock);
            m_lines.emplace_back(in_tag, buffer);
        }

        std::mutex m_lock;
        std::vector<std::pair<std::string, std::string>> m_lines;
    };

    class TestDriver : public DSIDriver
    {
    public:
        IEnvironment* CreateEnvironment() override { return nullptr; }

        /// The log the driver makes on first use.
        LineLogger* m_lineLogger = nullptr;
        std::vector<quarn_wstring> m_logNames;

    protected:
        ILogger* CreateDriverLog(const quarn_wstring& in_logFileName) override
        {
            // Names pile up while m_lineLogger follows the newest logger, so the size of the list
            // tells how many times a log was made.
            m_logNames.push_back(in_logFileName);
            m_lineLogger = new LineLogger();
            return m_lineLogger;
        }
    };

    /// Sets the client kind as the ODBC layer does when it makes an environment
    /// (none: the base's own defaults only).
    class TestEnvironment : public DSIEnvironment
    {
    public:
        explicit TestEnvironment(IDriver* in_driver, std::optional<quarn_int32> in_clientKind = 0) :
            DSIEnvironment(in_driver)
        {
            // Tests whether a kind was given, not its value: the default 0 still sets the
            // property, and only std::nullopt skips it.
            if (in_clientKind)
            {
                SetProperty(DSI_ENV_CLIENT_KIND, AttributeData::MakeNewInt32AttributeData(*in_clientKind));
            }
        }
        IConnection* CreateConnection() override { return nullptr; }
    };

    class TestConnection : public DSIConnection
    {
    public:
        explicit TestConnection(IEnvironment* in_environment) : DSIConnection(in_environment, true) {}

        IStatement* CreateStatement() override { return nullptr; }
        void Disconnect() override {}
        // Ignores the name; the flag alone decides the answer for every catalog.
        bool IsValidCatalog(const quarn_wstring& in_catalog) override { return m_catalogIsValid; }

        using DSIConnection::SetConnectionSettings;

        bool m_catalogIsValid = true;
        bool m_noFilterFactory = false;
        int m_resets = 0;
        bool m_throwInReset = false;
        bool m_resetAgain = false;

    protected:
        Quarn::Support::AutoPtr<DSIMetadataFilterFactory> CreateMetadataFilterFactory() override
        {
            // Gives either an empty pointer, for a connection without a filter factory, or
            // whatever the base makes.
            return m_noFilterFactory ? nullptr : DSIConnection::CreateMetadataFilterFactory();
        }

        void DoReset() override
        {
            // Counted first, so a reset that throws or nests is still seen.
            ++m_resets;
            if (m_resetAgain)
            {
                // Calls back into the base from inside its own hook. The flag is not cleared here,
                // so it is up to DSIConnection::Reset to keep the nesting from going on.
                Reset();
            }
            if (m_throwInReset)
            {
                // Comes after the nested call, so with both flags set the nested reset is tried
                // before the exception leaves.
                throw DSIException(quarn_wstring(u"GenErr1"));
            }
        }
    };

    /// Its data engines come from m_engineMaker (none without one).
    class TestStatement : public DSIStatement
    {
    public:
        explicit TestStatement(IConnection* in_connection, bool in_loadDefaults = true) :
            DSIStatement(in_connection, in_loadDefaults)
        {
        }

        // An empty std::function would throw when called, hence the check. The maker receives this
        // statement, so the engine can be tied to it.
        IDataEngine* CreateDataEngine() override { return m_engineMaker ? m_engineMaker(this) : nullptr; }

        std::function<IDataEngine*(IStatement*)> m_engineMaker;
    };

    /// Installs the process's value and type factories, as a start-up does, for
    /// as long as it lives; factories already installed are left alone.
    class ProcessFactoriesGuard
    {
    public:
        explicit ProcessFactoriesGuard(IDriver& in_driver)
        {
            // Needed only while the two factories are made; it is released when the constructor
            // ends, and the driver is not kept either.
            Quarn::Support::AutoPtr<SupportSingletonFactory> factories(in_driver.CreateSupportFactory());
            if (!SingletonWrapperT<SqlDataFactory>::HasInstance())
            {
                SingletonWrapperT<SqlDataFactory>::SetInstance(factories->CreateSqlDataFactory());
                // Remembers that this guard did the installing. With nested guards the inner one
                // finds an instance, leaves its flag false, and so does not delete what the outer
                // one still relies on.
                m_installedDataFactory = true;
            }
            if (!SingletonWrapperT<SqlTypeMetadataFactory>::HasInstance())
            {
                SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(factories->CreateSqlTypeMetadataFactory());
                m_installedTypeFactory = true;
            }
        }

        ~ProcessFactoriesGuard()
        {
            if (m_installedDataFactory)
            {
                SingletonWrapperT<SqlDataFactory>::DeleteInstance();
            }
            if (m_installedTypeFactory)
            {
                SingletonWrapperT<SqlTypeMetadataFactory>::DeleteInstance();
            }
        }

        // A copy would carry the same flags and delete the instances a second time.
        ProcessFactoriesGuard(const ProcessFactoriesGuard&) = delete;
        ProcessFactoriesGuard& operator=(const ProcessFactoriesGuard&) = delete;

    private:
        bool m_installedDataFactory = false;
        bool m_installedTypeFactory = false;
    };

    /// The process encodings a start-up would have set.
    inline void SetStartupEncodings()
    {
        // These are static settings shared by the whole process, and nothing here puts the earlier
        // values back.
        quarn_wstring::SetDatabaseWCharEncoding(ENC_UTF16_LE);
        quarn_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    }

    // Gives UTF-8, so texts with non-ASCII characters can be compared with narrow literals and
    // shown in failure messages.
    inline std::string N(const quarn_wstring& in_text)
    {
        return in_text.GetAsAnsiString(ENC_UTF8);
    }
}
