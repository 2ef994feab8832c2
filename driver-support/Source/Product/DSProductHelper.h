// DSProductHelper: the product-level state of the driver-support library.
// It names the product-identification file and answers its values, falls
// back to the names the driver factory gives when the file lacks them,
// derives the names built from them (the driver-wide configuration file, the
// driver log file), points the driver-wide settings reader at them, and
// knows where the library itself lies and its compiled-in string table.
#pragma once

#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    class DSProductFile;

    class DSProductHelper
    {
    public:
        DSProductHelper() = delete;

        /// Called once by the driver factory at start-up; in_configFileName may be null.
        static void SetProductInfo(const quarn_wstring& in_productFileName, const quarn_wstring& in_driverName,
                                   const quarn_wstring& in_version, const quarn_wstring* in_configFileName,
                                   const quarn_wstring& in_vendorName);

        /// The product value of the key; a null string when absent.
        static const quarn_wstring& GetProductValue(const quarn_wstring& in_key);

        /// Whether the product-identification file was read (false before the driver named it).
        static bool IsProductFileLoaded();

        /// The module directory + the product file name (fixed on first use).
        static quarn_wstring GetProductFilePath();

        static quarn_wstring GetVendorName();
        static quarn_wstring GetDriverName();
        static quarn_wstring GetVersionNumber();

        /// Read-only unless "access-mode" is exactly "rw".
        static bool IsReadOnlyAccessMode();

        /// "driver-log-file-name-prefix" + ".log", or the driver name reduced
        /// to a file name + ".log".
        static quarn_wstring GetDriverLogFileName();

        /// Vendor, driver name, version, access mode and the application, at debug level.
        static void LogProductInfo(Support::ILogger* in_log);

        static void SetModuleHandle(void* in_moduleHandle);
        /// The handle given, or until then an address inside the library.
        static void* GetModuleHandle();

        /// The library's folder with its trailing "/", and its file name; both
        /// null when the library's path holds no "/".
        static quarn_wstring GetModuleDirectory();
        static quarn_wstring GetModuleFileName();

        /// The string of the compiled-in table, or "Error loading the string.".
        static quarn_wstring LoadStringResource(quarn_uint32 in_id);

        /// The same, raising "DSStringResourceError" for an id not in the table.
        static void LoadStringResource(quarn_uint32 in_id, quarn_wstring& out_text);

        /// The configuration file name for a vendor and driver name (and the
        /// configuration file name given at set-up, or null).
        static quarn_wstring MakeConfigurationFileName(const quarn_wstring& in_vendorName,
                                                       const quarn_wstring& in_driverName,
                                                       const quarn_wstring* in_configFileName);

        /// The default driver log prefix of a driver name.
        static quarn_wstring MakeDefaultLogPrefix(const quarn_wstring& in_driverName);

        /// Answers product values from the given record instead of the
        /// process's file, and resets the fallbacks (null: back to the file).
        /// Tests only.
        static void SetProductFileForTesting(const DSProductFile* in_record);
    };
}
}
