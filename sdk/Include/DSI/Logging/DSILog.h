// DSILog: the small logger behind the SQL engine's debug dumps (parse tree,
// algebraic tree, execution tree).  It appends plain lines to one file
// through a C stream and never rotates.  The stream exists while the level
// is not LOG_OFF and the file could be opened; without it the lines are
// dropped (the failure is announced once in the system log).
#pragma once

#include <cstdio>

#include "DSI/Logging/DSILogger.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn
{
namespace DSI
{
    class DSILog : public DSILogger
    {
    public:
        /// LogPath + the name (not empty); the level and filter from the settings.
        explicit DSILog(const quarn_wstring& in_fileName);
        ~DSILog() override;

        void SetLogLevel(Support::LogLevel in_level) override;
        void SetLogFileName(const quarn_wstring& in_fileName);

        bool HasOpenStream();

    protected:
        void LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                     const char* in_functionName, const char* in_format, va_list in_args) override;

        virtual void AppendMessagePrefix(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                                         const char* in_functionName, const char* in_format, std::string& out_line);

    private:
        void PrepareStream();
        void CloseStream();

        /// The log's own stream (closed with it), null while none is open.
        FILE* m_stream;
        quarn_wstring m_fileName;
        Support::CriticalSection m_streamLock;
    };
}
}
