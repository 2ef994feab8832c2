// DSIDriverSingleton: where every part of the system finds the one data store
// interface driver of the process, the data-chunk limits it declares, and the
// work folder of the SQL engine's spill files.
//
// The driver is installed by the shared-singleton start-up and cleared by its
// last shut-down; GetInstance is null outside that span, and the helpers that
// reach the driver's log, folder and message source answer null or empty then.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class AttributeData;
    class ILogger;
    class IMessageSource;
}

namespace DSI
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    class IDriver;

    class DSIDriverSingleton
    {
    public:
        DSIDriverSingleton() = delete;

        /// The installed driver, or null before start-up and after shut-down.
        static IDriver* GetInstance();

        /// Stores the driver and derives the limits and the spill folder's name;
        /// null only clears the stored driver.
        static void SetInstance(IDriver* in_driver, void* in_moduleHandle);

        static quarn_int32 GetMaxRetrieveDataChunkSize();
        static quarn_int32 GetMaxPushParamDataChunkSize();
        static quarn_int32 GetMaxRetrieveDataForLength();

        /// The spill folder, created (owner-only) on the first call after start-up;
        /// the null string when the folder could not be made private.
        static quarn_wstring GetChilbertFilePath();

        /// The processor's L2 cache size in bytes, determined once.
        static quarn_int32 GetL2CacheSize();

        /// The driver's log, or null without a driver.
        static Support::ILogger* GetDriverLog();

        /// The driver's message source, or null without a driver.
        static Support::IMessageSource* GetMessageSource();

        /// The folder of the driver library (ending in "/"), empty without a driver.
        static std::string GetDriverDirectory();

        /// A driver property, or null without a driver; an unknown key throws.
        static const Support::AttributeData* GetDriverProperty(quarn_int32 in_key);
    };
}
}
