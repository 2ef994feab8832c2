// The driver logger's work: one line at a time under its lock, formatted
// into the file's queue or sent to the event log; reconfiguration from a
// connection's log settings; the file name, size and count it rotates by;
// the activity tag of each line; and the process-wide event provider.
//
// Every logger's lock is held through a fork (ForkHold::RANK_LOGS), so that
// a child never finds one held by a thread it does not have.  A line is
// formatted under it from under any other lock of the driver's, so nothing
// under it takes one of those: only the file's queue, the clock and the
// system log, whose locks rank above it, and none of them waits on anything
// outside the process.  The line's write to its file comes after the lock
// is left (LogQueue.h).
#include "Core/DSLogger.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>
#include <vector>

#include "DSI/Core/DSIConnection.h"
#include "DSI/Core/DSIDriver.h"
#include "GeneralUtils/DSSettingTextUtils.h"
#include "Product/DSProductHelper.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace LoggerDetail
    {
        std::atomic<const Support::QuarnGuid*>& Provider()
        {
            static std::atomic<const Support::QuarnGuid*> s_provider{nullptr};
            return s_provider;
        }

        /// The setting's text, or null when the settings lack it.
        quarn_wstring Find(const Support::DSIConnSettingRequestMap& in_settings, const char16_t* in_key)
        {
            const Support::Variant* value = nullptr;
            if (DSI::DSIConnection::FindConnectionSetting(quarn_wstring(in_key), in_settings, value) && value)
            {
                return value->GetWStringValue();
            }
            return quarn_wstring();
        }


        const quarn_uint32 s_defaultFileSize = 20971520;
        const quarn_int32 s_defaultFileCount = 50;

        /// Every logger of the process: a fork holds each one's lock, as a
        /// thread of the parent may be writing a line to any of them.
        struct Loggers
        {
            Support::CriticalSection m_lock;
            std::vector<DSLogger*> m_all;
        };

        // Never destroyed: a logger may go from an exit handler.
        Loggers& AllLoggers()
        {
            static Loggers* s_loggers = new Loggers;
            return *s_loggers;
        }

        __attribute__((constructor)) void AddLoggerForkHandlers()
        {
            Support::ForkHold::Add(Support::ForkHold::RANK_LOGS, &DSLogger::LockAllForFork,
                                   &DSLogger::UnlockAllAfterFork, &DSLogger::UnlockAllAfterFork);
        }
    }

    using namespace LoggerDetail;

    void DSLogger::LockAllForFork()
    {
        Loggers& loggers = AllLoggers();
        loggers.m_lock.Enter();
        for (DSLogger* logger : loggers.m_all)
        {
            logger->m_lock.Enter();
        }
    }

    void DSLogger::UnlockAllAfterFork()
    {
        Loggers& loggers = AllLoggers();
        for (auto logger = loggers.m_all.rbegin(); logger != loggers.m_all.rend(); ++logger)
        {
            (*logger)->m_lock.Leave();
        }
        loggers.m_lock.Leave();
    }

    DSLogger::DSLogger(const quarn_wstring& in_name) : DSI::DSILogger(), m_name(in_name), m_useETW(false)
    {
        {
            Loggers& loggers = AllLoggers();
            Support::CriticalSectionLock lock(loggers.m_lock);
            loggers.m_all.push_back(this);
        }
        const Support::QuarnGuid* provider = Provider().load();
        if (("ETW" == Support::QuarnSettingReader::GetLogType()) && (nullptr != provider))
        {
            m_useETW = true;
            m_etwLogger = Support::MakeAutoPtr<DSETWLogger>(*provider);
            return;
        }
        m_filePrefix = DSI::DSIDriver::GetLogPrefix();
        m_fileLogger = Support::MakeAutoPtr<DSFileLogger>(m_filePrefix + m_name);
    }

    DSLogger::~DSLogger()
    {
        Loggers& loggers = AllLoggers();
        Support::CriticalSectionLock lock(loggers.m_lock);
        loggers.m_all.erase(std::find(loggers.m_all.begin(), loggers.m_all.end(), this));
    }

    void DSLogger::LogLine(Support::LogLevel in_level, const char* in_namespace, const char* in_className,
                           const char* in_functionName, const char* in_format, va_list in_args)
    {
        if ((in_level < Support::LOG_FATAL) || (in_level > Support::LOG_TRACE) || !ShouldWrite(in_level, in_namespace))
        {
            return;
        }
        Support::SharedPtr<DSI::LogQueue> queue;
        {
            const Support::ForkHold::Held held;
            Support::CriticalSectionLock lock(m_lock);
            if (m_useETW && m_etwLogger)
            {
                m_etwLogger->WriteLine(in_level, in_namespace, in_className, in_functionName, in_format, in_args);
            }
            else if (m_fileLogger)
            {
                queue = m_fileLogger->QueueLine(in_level, in_namespace, in_className, in_functionName, in_format,
                                                in_args);
                if (m_fileLogger->AreLinesDropped())
                {
                    SetLinesDropped(true);
                }
            }
        }
        if (queue.IsNull())
        {
            return;
        }
        // The line's write, under no lock of the logger's: a reconfiguration
        // meanwhile leaves the line to the file it was made for.
        queue->WriteQueued();
        if (queue->HasFailed())
        {
            // A file that failed takes nothing more: from now on the macros
            // drop each line at their compare, before it is built.
            Support::CriticalSectionLock lock(m_lock);
            if (m_fileLogger && m_fileLogger->HasFailed())
            {
                SetLinesDropped(true);
            }
        }
    }

    void DSLogger::SetActivityId(const quarn_wstring& in_activityId)
    {
        Support::CriticalSectionLock lock(m_lock);
        if (m_useETW && m_etwLogger)
        {
            m_etwLogger->SetActivityTag(ToUtf8(in_activityId) + ":");
        }
    }

    void DSLogger::ConfigureFromSettings(const Support::DSIConnSettingRequestMap& in_settings)
    {
        const quarn_wstring levelText = Find(in_settings, u"LogLevel");
        if (levelText.IsNull())
        {
            return;
        }
        const Support::LogLevel level = DSI::DSILogger::ParseLogLevel(levelText);
        // The new destination is made before the logger's lock is taken and
        // the old one ended after it is left: making and ending them reads
        // the settings and the product's values and opens or closes the
        // system log, under locks that a fork takes before the loggers'.
        const Support::QuarnGuid* provider = Provider().load();
        Support::AutoPtr<DSETWLogger> etwLogger;
        Support::AutoPtr<DSFileLogger> fileLogger;
        quarn_wstring filePrefix;
        if ((nullptr != provider) && (Find(in_settings, u"LogType") == quarn_wstring(u"ETW")))
        {
            etwLogger = Support::MakeAutoPtr<DSETWLogger>(*provider);
            etwLogger->SetLogLevel(level);
        }
        else
        {
            const quarn_wstring usePrefix = Find(in_settings, u"UseLogPrefix");
            if (!usePrefix.IsNull() && Support::Variant(usePrefix).GetBoolValue())
            {
                filePrefix = GetFilePrefix();
                if (0 == filePrefix.GetLength())
                {
                    filePrefix = Support::Platform::GetCurrentUserName() + quarn_wstring(u"_")
                                 + Support::Platform::GetCurrentProcessIdString() + quarn_wstring(u"_");
                }
            }
            else
            {
                filePrefix = quarn_wstring(u"");
            }
            quarn_wstring folder = Find(in_settings, u"LogPath");
            if (0 == folder.GetLength())
            {
                folder = quarn_wstring(u".");
            }
            if (folder.Substr(folder.GetLength() - 1) != quarn_wstring(u"/"))
            {
                folder += quarn_wstring(u"/");
            }
            const quarn_int32 count = ParseCount(ToUtf8(Find(in_settings, u"LogFileCount")), s_defaultFileCount);
            const quarn_uint32 size = ParseSize(ToUtf8(Find(in_settings, u"LogFileSize")), s_defaultFileSize);
            fileLogger = Support::MakeAutoPtr<DSFileLogger>(folder + filePrefix + m_name, level,
                                                            Support::QuarnSettingReader::GetLogNamespace(), size,
                                                            static_cast<quarn_uint32>(count));
        }
        {
            Support::CriticalSectionLock lock(m_lock);
            SetLogLevel(level);
            m_useETW = etwLogger.Get() != nullptr;
            if (!m_useETW)
            {
                m_filePrefix = filePrefix;
            }
            // The locals take the old destinations, ended as they go.
            std::swap(m_etwLogger, etwLogger);
            std::swap(m_fileLogger, fileLogger);
            // A new destination: its lines are built again until it fails in turn.
            SetLinesDropped(false);
        }
        fileLogger.Reset();
        etwLogger.Reset();
        DSProductHelper::LogProductInfo(this);
    }

    bool DSLogger::IsUsingETW()
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_useETW;
    }

    quarn_wstring DSLogger::GetFilePrefix()
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_filePrefix;
    }

    quarn_wstring DSLogger::GetFilePath()
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_fileLogger ? m_fileLogger->GetFilePath() : quarn_wstring();
    }

    quarn_uint32 DSLogger::GetMaxFileSize()
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_fileLogger ? m_fileLogger->GetMaxFileSize() : 0;
    }

    quarn_uint32 DSLogger::GetMaxFileCount()
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_fileLogger ? m_fileLogger->GetMaxFileCount() : 0;
    }

    bool DSLogger::TakeWriteFailure(quarn_wstring& out_path, quarn_wstring& out_reason)
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_fileLogger && m_fileLogger->TakeWriteFailure(out_path, out_reason);
    }

    std::string DSLogger::GetActivityTag()
    {
        Support::CriticalSectionLock lock(m_lock);
        return m_etwLogger ? m_etwLogger->GetActivityTag() : std::string();
    }

    DSLogger* CreateDSLogger(const quarn_wstring& in_logName)
    {
        try
        {
            return new DSLogger(in_logName);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    void SetETWProvider(const Support::QuarnGuid* in_provider)
    {
        Provider().store(in_provider);
    }

    void SetLoggerActivityId(const quarn_wstring& in_activityId, DSLogger* in_logger)
    {
        if (nullptr != in_logger)
        {
            in_logger->SetActivityId(in_activityId);
        }
    }
}
}
