// ProfileLogger: the entry and exit trace of one entry-layer body, in the
// driver's log; logging failures never leave it.
#pragma once

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace ODBC
{
    class ProfileLogger
    {
    public:
        explicit ProfileLogger(const char* in_functionName);
        ~ProfileLogger();

        ProfileLogger(const ProfileLogger&) = delete;
        ProfileLogger& operator=(const ProfileLogger&) = delete;

    private:
        const char* m_functionName;
        Support::ILogger* m_log;
    };
}
}
