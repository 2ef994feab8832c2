// Shared by the driver's tests: the process's value and type factories, a
// logger that keeps its lines, typed values of an SQL type, and the settings
// of a connection to the local node.
#pragma once

#include "../DSI/Core/DSITestObjects.h"

#include "Core/DSI/COConnectionSettings.h"
#include "Core/DSI/COError.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace DriverTest
{
    using namespace Quarn::Support;
    using namespace Quarn::ZizedovirIROZ;

    // Installs the value and type factories where they are missing: at the
    // first call, and after a driver set up and torn down by another test of
    // the binary took its own with it.
    inline void InstallFactories()
    {
        SupportSingletonFactory factories;
        if (!SingletonWrapperT<SqlDataFactory>::HasInstance())
        {
            SingletonWrapperT<SqlDataFactory>::SetInstance(factories.CreateSqlDataFactory());
        }
        if (!SingletonWrapperT<SqlTypeMetadataFactory>::HasInstance())
        {
            SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(factories.CreateSqlTypeMetadataFactory(ENC_UTF8, ENC_UTF16_LE));
        }
    }

    // The logger of the interface's tests, which keeps every line.
    using QuarnDsiCoreTest::LineLogger;

    // A value of the SQL type, its description owned beside it.
    struct TypedValue
    {
        explicit TypedValue(quarn_int16 in_sqlType, quarn_uint32 in_length = 0)
        {
            m_metadata.Reset(SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType));
            if (0 != in_length)
            {
                m_metadata->SetLengthOrIntervalPrecision(in_length);
            }
            m_data = SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(m_metadata.Get());
        }

        template <typename T>
        T& As()
        {
            return *static_cast<T*>(m_data->GetBuffer());
        }

        std::string Bytes() const
        {
            return std::string(static_cast<const char*>(m_data->GetBuffer()), m_data->GetLength());
        }

        AutoPtr<SqlTypeMetadata> m_metadata;
        AutoPtr<SqlData> m_data;
    };

    // The message key of the driver error the callable raises ("" if none).
    template <typename F>
    std::string ErrorKeyOf(F&& in_call)
    {
        try
        {
            in_call();
        }
        catch (const ErrorException& e)
        {
            return e.GetLocalizableDiagnostic().GetMessageKey().GetAsAnsiString(ENC_UTF8);
        }
        return "";
    }

    template <typename F>
    std::vector<std::string> ErrorParametersOf(F&& in_call)
    {
        try
        {
            in_call();
        }
        catch (const ErrorException& e)
        {
            std::vector<std::string> parameters;
            for (const quarn_wstring& p : e.GetParameterTexts())
            {
                parameters.push_back(p.GetAsAnsiString(ENC_UTF8));
            }
            return parameters;
        }
        return {};
    }

    inline const char* Env(const char* in_name)
    {
        const char* value = std::getenv(in_name);
        return (nullptr != value && '\0' != *value) ? value : nullptr;
    }

    // Settings of a connection to the plain node.
    inline COConnectionSettings PlainSettings()
    {
        COConnectionSettings settings;
        settings.Host = Env("QUARN_TEST_CASSANDRA_HOST") ? Env("QUARN_TEST_CASSANDRA_HOST") : "127.0.0.1";
        settings.Port = Env("QUARN_TEST_CASSANDRA_PORT") ? std::atoi(Env("QUARN_TEST_CASSANDRA_PORT")) : 9042;
        settings.LoginTimeout = 20;
        settings.RequestTimeout = QUARN_TEST_REQUEST_TIMEOUT_SECONDS;
        return settings;
    }
}
