// DSInstaller: the ODBC installer functions that the DSN setup uses, in the
// setup's own string type.  They are unixODBC's libodbcinst, which keeps the
// data sources in odbc.ini (the user's or the system's, by the installer's
// configuration mode) and the error that ConfigDSN posts for its caller.
// Every call answers what the installer answered: a refused call is false
// (or 0), never an exception.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    class DSInstaller
    {
    public:
        DSInstaller() = delete;

        /// Reads a value (or, with no key, the NUL-separated list of the
        /// section's key names) into io_buffer, whose size is the capacity;
        /// the number of characters written.
        static quarn_int32 GetPrivateProfileString(const quarn_wstring& in_section, const quarn_wstring* in_key,
                                                   const quarn_wstring& in_default, std::vector<char16_t>& io_buffer,
                                                   const quarn_wstring& in_fileName);

        /// Writes a value; a null value removes the key.
        static bool WritePrivateProfileString(const quarn_wstring& in_section, const quarn_wstring& in_key,
                                              const quarn_wstring* in_value, const quarn_wstring& in_fileName);

        static bool WriteDSNToIni(const quarn_wstring& in_dsn, const quarn_wstring& in_driver);
        static bool RemoveDSNFromIni(const quarn_wstring& in_dsn);

        /// Whether the installer accepts the text as a data source name.
        static bool ValidDSN(const quarn_wstring& in_dsn);

        /// Records the error for the installer's caller (SQLInstallerError).
        static bool PostInstallerError(quarn_uint32 in_errorCode, const quarn_wstring& in_message);

        /// The installer's configuration mode (user or system data sources).
        static bool GetConfigMode(quarn_uint16& out_mode);
    };
}
}
