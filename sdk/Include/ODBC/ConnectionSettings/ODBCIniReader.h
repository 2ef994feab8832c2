// ODBCIniReader: one section of the ODBC installer files read into a map,
// through the installer library's SQLGetPrivateProfileStringW.
#pragma once

#include "Support/ConnectionSettingParser.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace ODBC
{
    class ODBCIniReader
    {
    public:
        enum IniFile
        {
            ODBC_INI = 0,
            ODBCINST_INI = 1
        };

        ODBCIniReader() = delete;

        /// Every key of the section with its value; an absent section adds nothing.
        static void GetKeyValuePairs(IniFile in_file, const Support::quarn_wstring& in_section,
                                     Support::DSIConnSettingRequestMap& io_target, Support::ILogger* in_log);
    };
}
}
