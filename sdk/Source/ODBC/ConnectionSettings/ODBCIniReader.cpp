// Reading installer-file sections.  The installer library is the platform's
// (libodbcinst); it is looked up on first use, so that a host without it
// still loads the driver and merely finds every section empty.
//
// A section is read through the installer library once per change of the
// files it may come from, and kept: a service that connects for every
// request would otherwise call the library for every key of [ODBC] (and of
// its DSN) on every connect, and the library keeps a little of every such
// call for the life of the process.  A kept section is given again only
// while every file the library may read for it (the user's and the
// system's, wherever ODBCINI, ODBCSYSINI, ODBCINSTINI and HOME put them)
// is as it was when the section was read, so that a change a user makes
// between two connects is read by the second.
//
// The library keeps each value it read for about 20 seconds itself (by
// section, key and the file's short name, whichever file that named): a
// read within that time of a change may still answer the old value.  So a
// section is kept only when neither the files nor the variables that chose
// them changed in the SETTLE_SECONDS before its read; until then it is read
// again at every connect, as it was before there was a cache.
#include "ODBC/ConnectionSettings/ODBCIniReader.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ODBC/ODBCExceptions.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace ODBCIniReaderDetail
{
    typedef int (*IniGetPrivateProfileStringW)(const char16_t*, const char16_t*, const char16_t*, char16_t*, int,
                                            const char16_t*);
    // The library's own answer to where the system's files are (it keeps
    // the first answer for the life of the process), and its mode of which
    // files a read takes.
    typedef char* (*IniSystemFilePath)(char*);
    typedef int (*IniGetConfigMode)(unsigned short*);

    // Every call of the driver's into the installer library goes through
    // one of these, in this file: m_read in IniRead, the other two in
    // SystemFolder and ConfigMode.
    struct Installer
    {
        IniGetPrivateProfileStringW m_read = nullptr;
        IniSystemFilePath m_systemPath = nullptr;
        IniGetConfigMode m_configMode = nullptr;
    };

    const Installer& IniLookUp(ILogger* in_log)
    {
        static std::once_flag s_once;
        static Installer s_installer;
        std::call_once(s_once, [in_log]() {
            const char* const names[] = {"libodbcinst.so.2", "libodbcinst.so.1", "libodbcinst.so"};
            for (const char* name : names)
            {
                if (void* library = dlopen(name, RTLD_NOW | RTLD_GLOBAL))
                {
                    s_installer.m_read = reinterpret_cast<IniGetPrivateProfileStringW>(
                        dlsym(library, "SQLGetPrivateProfileStringW"));
                    if (nullptr != s_installer.m_read)
                    {
                        s_installer.m_systemPath =
                            reinterpret_cast<IniSystemFilePath>(dlsym(library, "odbcinst_system_file_path"));
                        s_installer.m_configMode =
                            reinterpret_cast<IniGetConfigMode>(dlsym(library, "SQLGetConfigMode"));
                        return;
                    }
                }
            }
            QUARN_LOG_ERROR(in_log, "Quarn::ODBC", "ODBCIniReader", "GetKeyValuePairs",
                            "The ODBC installer library or its SQLGetPrivateProfileStringW could not be loaded.");
        });
        return s_installer;
    }

    /// The folder of the system's files, as the library answers it.
    std::string SystemFolder(const Installer& in_installer)
    {
        if (nullptr != in_installer.m_systemPath)
        {
            // The library's buffers are FILENAME_MAX + 1 long.
            std::vector<char> buffer(FILENAME_MAX + 2, '\0');
            const char* path = nullptr;
            {
                // As every call into libodbcinst: none goes into a fork half-way.
                const ForkHold::ForeignCall foreign;
                path = in_installer.m_systemPath(buffer.data());
            }
            if (nullptr != path)
            {
                return path;
            }
        }
        const char* path = std::getenv("ODBCSYSINI");
        return (nullptr == path) ? std::string("/etc") : std::string(path);
    }

    int ConfigMode(const Installer& in_installer)
    {
        unsigned short mode = 0;
        if (nullptr == in_installer.m_configMode)
        {
            return -1;
        }
        const ForkHold::ForeignCall foreign;
        return in_installer.m_configMode(&mode) ? mode : -1;
    }

    /// One call, the buffer grown until the answer fits; false when it never does.
    bool IniRead(IniGetPrivateProfileStringW in_function, const char16_t* in_section, const char16_t* in_key,
              const char16_t* in_file, std::vector<char16_t>& out_buffer, int& out_length, ILogger* in_log)
    {
        size_t size = 4096;
        while (true)
        {
            out_buffer.assign(size, u'\0');
            {
                // libodbcinst's lock, taken inside, must not go into a fork held.
                const ForkHold::ForeignCall foreign;
                out_length = in_function(in_section, in_key, u"", out_buffer.data(), static_cast<int>(size), in_file);
            }
            if (out_length < 0)
            {
                return false;
            }
            if (static_cast<size_t>(out_length) < size - 1)
            {
                return true;
            }
            if (size >= 0x7FFFFFFF)
            {
                QUARN_LOG_ERROR(in_log, "Quarn::ODBC", "ODBCIniReader", "GetKeyValuePairs",
                                "SQLGetPrivateProfileString result too large.");
                return false;
            }
            size = std::min<size_t>(size * 2, 0x7FFFFFFF);
        }
    }
}

namespace ODBCIniReaderDetail
{
    /// What stat says of one file; all zero for one that is not there.
    struct FileStamp
    {
        dev_t m_device = 0;
        ino_t m_inode = 0;
        off_t m_size = 0;
        std::timespec m_modified{};
        std::timespec m_changed{};

        bool operator==(const FileStamp& in_other) const
        {
            return (m_device == in_other.m_device) && (m_inode == in_other.m_inode) && (m_size == in_other.m_size) &&
                   (m_modified.tv_sec == in_other.m_modified.tv_sec) &&
                   (m_modified.tv_nsec == in_other.m_modified.tv_nsec) &&
                   (m_changed.tv_sec == in_other.m_changed.tv_sec) && (m_changed.tv_nsec == in_other.m_changed.tv_nsec);
        }
    };

    /// The files a read may take a section from, and how they stood: the
    /// user's odbc.ini (ODBCINI, else .odbc.ini in HOME and in the
    /// account's home folder) and .odbcinst.ini, the system's odbc.ini and
    /// odbcinst.ini (or ODBCINSTINI) in the library's folder, and the
    /// variables and mode that chose them.
    struct FilesState
    {
        std::vector<std::string> m_choices;
        std::vector<FileStamp> m_stamps;
        // The newest change of any of the files.
        std::timespec m_newest{};

        bool operator==(const FilesState& in_other) const
        {
            return (m_choices == in_other.m_choices) && (m_stamps == in_other.m_stamps);
        }
    };

    bool Later(const std::timespec& in_left, const std::timespec& in_right)
    {
        return std::tie(in_left.tv_sec, in_left.tv_nsec) > std::tie(in_right.tv_sec, in_right.tv_nsec);
    }

    // What StateOfFiles records of a variable that is not set: a value no
    // variable holds, so that unset and set to empty differ.
    constexpr std::string_view UNSET("\x01");

    FilesState StateOfFiles(const Installer& in_installer)
    {
        FilesState state;
        const auto variable = [](const char* in_name) {
            const char* value = std::getenv(in_name);
            return std::string((nullptr == value) ? UNSET : std::string_view(value));
        };
        std::vector<std::string> files;
        const std::string userFile = variable("ODBCINI");
        const std::string home = variable("HOME");
        std::string account;
        struct passwd entry = {};
        struct passwd* found = nullptr;
        std::array<char, 4096> text = {};
        if ((0 == ::getpwuid_r(::getuid(), &entry, text.data(), text.size(), &found)) && (nullptr != found) &&
            (nullptr != found->pw_dir))
        {
            account = found->pw_dir;
        }
        const std::string folder = SystemFolder(in_installer);
        const std::string instName = variable("ODBCINSTINI");
        state.m_choices = {userFile, home, account, folder, instName, variable("ODBCSEARCH"),
                           std::to_string(ConfigMode(in_installer))};
        if (UNSET != userFile)
        {
            files.push_back(userFile);
        }
        for (const std::string& base : {home, account})
        {
            if ((UNSET != base) && !base.empty())
            {
                files.push_back(base + "/.odbc.ini");
                files.push_back(base + "/.odbcinst.ini");
            }
        }
        files.push_back(folder + "/odbc.ini");
        files.push_back(folder + "/odbcinst.ini");
        if (UNSET != instName)
        {
            files.push_back(folder + "/" + instName);
        }
        for (const std::string& file : files)
        {
            FileStamp stamp;
            struct stat status = {};
            if (0 == ::stat(file.c_str(), &status))
            {
                stamp.m_device = status.st_dev;
                stamp.m_inode = status.st_ino;
                stamp.m_size = status.st_size;
                stamp.m_modified = status.st_mtim;
                stamp.m_changed = status.st_ctim;
                for (const std::timespec& when : {status.st_mtim, status.st_ctim})
                {
                    if (Later(when, state.m_newest))
                    {
                        state.m_newest = when;
                    }
                }
            }
            state.m_stamps.push_back(stamp);
        }
        return state;
    }

    struct KeptSection
    {
        FilesState m_files;
        DSIConnSettingRequestMap m_values;
    };

    /// The sections read, by file and section name as asked.  Held only
    /// around the map itself, never across a read, and through a fork.
    struct SectionCache
    {
        CriticalSection m_lock;
        std::map<std::pair<int, std::u16string>, KeptSection> m_sections;
        // The variables and mode that chose the files, as last seen, and
        // since when (seconds of the wall clock).
        std::vector<std::string> m_choices;
        std::time_t m_choicesSince = 0;
    };

    SectionCache& Sections()
    {
        static SectionCache* s_cache = new SectionCache;
        return *s_cache;
    }

    void LockSectionsForFork()
    {
        Sections().m_lock.Enter();
    }

    void UnlockSectionsAfterFork()
    {
        Sections().m_lock.Leave();
    }

    __attribute__((constructor)) void AddSectionForkHandlers()
    {
        ForkHold::Add(ForkHold::RANK_LEAVES, &LockSectionsForFork, &UnlockSectionsAfterFork,
                      &UnlockSectionsAfterFork);
    }

    /// Whether a section read now, the files as in_files and their choice
    /// unchanged since in_choicesSince, may be kept: not while the library
    /// may still answer a value it read before the last change (its own
    /// keeping, and a second of its clock's rounding, with a margin), nor
    /// while a change within one tick of the file system's clock could
    /// still leave a file's stamp as it is.
    bool SettledSince(const FilesState& in_files, std::time_t in_choicesSince)
    {
        constexpr std::time_t SETTLE_SECONDS = 22;
        const std::time_t now = std::time(nullptr);
        return ((now - in_files.m_newest.tv_sec) > SETTLE_SECONDS) && ((now - in_choicesSince) > SETTLE_SECONDS);
    }

    /// The section as the installer library reads it now.
    void ReadSection(const Installer& in_installer, const char16_t* in_file, const quarn_wstring& in_section,
                     DSIConnSettingRequestMap& io_target, ILogger* in_log)
    {
        const std::u16string section = in_section.GetAsPlatformWString();
        std::vector<char16_t> buffer;
        int length = 0;
        if (!IniRead(in_installer.m_read, section.c_str(), nullptr, in_file, buffer, length, in_log))
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"SQLGetPrivateProfileStringGetKeysFailed",
                                       {in_section, quarn_wstring(in_file)}));
        }
        // The key names come as a list of NUL-terminated names.
        std::vector<std::u16string> keys;
        for (int start = 0; start < length;)
        {
            std::u16string key(buffer.data() + start);
            if (key.empty())
            {
                break;
            }
            start += static_cast<int>(key.size()) + 1;
            keys.push_back(std::move(key));
        }
        for (const std::u16string& key : keys)
        {
            if (!IniRead(in_installer.m_read, section.c_str(), key.c_str(), in_file, buffer, length, in_log))
            {
                QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"SQLGetPrivateProfileStringGetValueFailed",
                                           {quarn_wstring(key), in_section, quarn_wstring(in_file)}));
            }
            io_target[quarn_wstring(key)] = Variant(quarn_wstring(buffer.data(), length));
        }
    }
}

using namespace ODBCIniReaderDetail;

void ODBCIniReader::GetKeyValuePairs(IniFile in_file, const quarn_wstring& in_section,
                                     DSIConnSettingRequestMap& io_target, ILogger* in_log)
{
    QUARN_ASSERT((ODBC_INI == in_file) || (ODBCINST_INI == in_file));
    const char16_t* file = (ODBC_INI == in_file) ? u"odbc.ini" : u"odbcinst.ini";
    const Installer& installer = IniLookUp(in_log);
    if (nullptr == installer.m_read)
    {
        return;
    }
    const std::pair<int, std::u16string> key(in_file, in_section.GetAsPlatformWString());
    const FilesState before = StateOfFiles(installer);
    SectionCache& cache = Sections();
    std::time_t choicesSince = 0;
    {
        CriticalSectionLock lock(cache.m_lock);
        if (cache.m_choices != before.m_choices)
        {
            cache.m_choices = before.m_choices;
            cache.m_choicesSince = std::time(nullptr);
        }
        choicesSince = cache.m_choicesSince;
        const auto kept = cache.m_sections.find(key);
        if ((kept != cache.m_sections.end()) && (kept->second.m_files == before))
        {
            for (const auto& entry : kept->second.m_values)
            {
                io_target[entry.first] = entry.second;
            }
            return;
        }
    }
    DSIConnSettingRequestMap values;
    ReadSection(installer, file, in_section, values, in_log);
    for (const auto& entry : values)
    {
        io_target[entry.first] = entry.second;
    }
    // Kept only when nothing changed while it was read, and nothing so
    // lately that the read could have answered from before the change.
    if (SettledSince(before, choicesSince) && (StateOfFiles(installer) == before))
    {
        CriticalSectionLock lock(cache.m_lock);
        cache.m_sections[key] = KeptSection{before, std::move(values)};
    }
}
