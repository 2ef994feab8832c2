// Reading installer-file sections.  The installer library is the platform's
// (libodbcinst); it is looked up on first use, so that a host without it
// still loads the driver and merely finds every section empty.
#include "ODBC/ConnectionSettings/ODBCIniReader.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "ODBC/ODBCExceptions.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace ODBCIniReaderDetail
{
    typedef int (*IniGetPrivateProfileStringW)(const char16_t*, const char16_t*, const char16_t*, char16_t*, int,
                                            const char16_t*);

    IniGetPrivateProfileStringW IniLookUp(ILogger* in_log)
    {
        static std::once_flag s_once;
        static IniGetPrivateProfileStringW s_function = nullptr;
        std::call_once(s_once, [in_log]() {
            const char* const names[] = {"libodbcinst.so.2", "libodbcinst.so.1", "libodbcinst.so"};
            for (const char* name : names)
            {
                if (void* library = dlopen(name, RTLD_NOW | RTLD_GLOBAL))
                {
                    s_function = reinterpret_cast<IniGetPrivateProfileStringW>(
                        dlsym(library, "SQLGetPrivateProfileStringW"));
                    if (nullptr != s_function)
                    {
                        return;
                    }
                }
            }
            QUARN_LOG_ERROR(in_log, "Quarn::ODBC", "ODBCIniReader", "GetKeyValuePairs",
                            "The ODBC installer library or its SQLGetPrivateProfileStringW could not be loaded.");
        });
        return s_function;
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

using namespace ODBCIniReaderDetail;

void ODBCIniReader::GetKeyValuePairs(IniFile in_file, const quarn_wstring& in_section,
                                     DSIConnSettingRequestMap& io_target, ILogger* in_log)
{
    QUARN_ASSERT((ODBC_INI == in_file) || (ODBCINST_INI == in_file));
    const char16_t* file = (ODBC_INI == in_file) ? u"odbc.ini" : u"odbcinst.ini";
    IniGetPrivateProfileStringW function = IniLookUp(in_log);
    if (nullptr == function)
    {
        return;
    }
    const std::u16string section = in_section.GetAsPlatformWString();
    std::vector<char16_t> buffer;
    int length = 0;
    if (!IniRead(function, section.c_str(), nullptr, file, buffer, length, in_log))
    {
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"SQLGetPrivateProfileStringGetKeysFailed",
                                   {in_section, quarn_wstring(file)}));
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
        if (!IniRead(function, section.c_str(), key.c_str(), file, buffer, length, in_log))
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, u"SQLGetPrivateProfileStringGetValueFailed",
                                       {quarn_wstring(key), in_section, quarn_wstring(file)}));
        }
        io_target[quarn_wstring(key)] = Variant(quarn_wstring(buffer.data(), length));
    }
}
