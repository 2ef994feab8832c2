// Helpers of the file tests: a private temporary folder per test, a logger
// that keeps the lines it gets, and the key and parameters of an exception.
#pragma once

#include "CaughtException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QuarnFileTest
{
    using namespace Quarn::Support;

    // The folder lives from construction to destruction and everything left in it goes with it, so
    // a test need not delete its files, but a path taken from here is of no use once the object is
    // gone.
    class TempFolder
    {
    public:
        TempFolder()
        {
            // mkdtemp writes the name it picked over the six X's, so this must be a writable array
            // and not a pointer to a literal.
            char pattern[] = "/tmp/quarn-files-XXXXXX";
            m_path = mkdtemp(pattern);
        }
        ~TempFolder()
        {
            // With an error code, remove_all reports a failed deletion there; the throwing form
            // could let an exception leave the destructor and end the test program.
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
        std::string Path(const std::string& in_name) const { return m_path + "/" + in_name; }
        quarn_wstring WPath(const std::string& in_name) const { return quarn_wstring(Path(in_name).c_str()); }
        const std::string& Dir() const { return m_path; }

    private:
        std::string m_path;
    };

    inline void WriteBytes(const std::string& in_path, const std::string& in_bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // as soon as this returns. An existing file is replaced, not appended to.
        std::ofstream(in_path, std::ios::binary) << in_bytes;
    }

    inline std::string ReadBytes(const std::string& in_path)
    {
        // A file that cannot be opened reads as an empty string, just as an empty file does.
        std::ifstream in(in_path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    inline std::string Utf8(const quarn_wstring& in_text)
    {
        return QuarnTest::Utf8Of(in_text);
    }

    using QuarnTest::KeyOf;
    using QuarnTest::ParamsOf;

    class LineLogger : public ILogger
    {
    public:
        quarn_string GetLocale() override { return "en-US"; }
        LogLevel GetLogLevel() override { return m_level; }
        void SetLocale(const quarn_string&) override {}
        void SetLogLevel(LogLevel in_level) override { m_level = in_level; }

// Builds one printf-style override. The first argument is dropped and the others become a line
// such as "ERROR Cls::Fn: text", with the text cut after 2047 characters. m_level is not
// consulted, so a debug line is kept even at LOG_ERROR.
#define QUARN_FILE_TEST_LOG(name, tag)                                                                      \
    void name(const char*, const char* in_cls, const char* in_fn, const char* in_format, ...) override      \
    {                                                                                                       \
        char text[2048];                                                                                    \
        va_list args;                                                                                       \
        va_start(args, in_format);                                                                          \
        vsnprintf(text, sizeof(text), in_format, args);                                                     \
        va_end(args);                                                                                       \
        m_lines.push_back(std::string(tag) + " " + in_cls + "::" + in_fn + ": " + text);                   \
    }
        QUARN_FILE_TEST_LOG(LogDebug, "DEBUG")
        QUARN_FILE_TEST_LOG(LogError, "ERROR")
        QUARN_FILE_TEST_LOG(LogFatal, "FATAL")
        QUARN_FILE_TEST_LOG(LogInfo, "INFO")
        QUARN_FILE_TEST_LOG(LogTrace, "TRACE")
        QUARN_FILE_TEST_LOG(LogWarning, "WARNING")
#undef QUARN_FILE_TEST_LOG

        void LogError(const char*, const char*, const char*, const ErrorException& in_e) override
        {
            // Keeps the key alone: a search for the class or function finds nothing in this line.
            m_lines.push_back("ERROR " + KeyOf(in_e));
        }
        void LogFunctionEntrance(const char*, const char*, const char*) override {}

        bool Has(const std::string& in_part) const
        {
            for (const std::string& l : m_lines)
            {
                if (std::string::npos != l.find(in_part))
                {
                    return true;
                }
            }
            return false;
        }

        LogLevel m_level = LOG_ERROR;
        std::vector<std::string> m_lines;
    };
}

namespace QuarnFileTest
{
    using QuarnTest::CaughtError;
}

// Runs the statement and checks the exception's key (and its parameters).
#define EXPECT_FILE_THROW(statement, key) \
    EXPECT_EQ(std::string(key), ::QuarnFileTest::CaughtError([&] { statement; })[0]) << #statement

// Compares the whole list, key first and then the parameters in order, so a missing or extra
// parameter fails too. The parentheses around the vector keep the commas in its braces from
// splitting the arguments of EXPECT_EQ.
#define EXPECT_FILE_THROW_PARAMS(statement, key, ...)                                               \
    EXPECT_EQ((std::vector<std::string>{key, __VA_ARGS__}), ::QuarnFileTest::CaughtError([&] { statement; })) \
        << #statement
