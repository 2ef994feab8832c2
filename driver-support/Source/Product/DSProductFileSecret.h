// The pass phrase, salt and iteration count from which the product file's key
// is derived.  They come from one build setting (QUARN_PRODUCT_FILE_SECRET,
// "<pass phrase>:<salt as 16 hex digits>:<iteration count>"), which the
// library and the build's file generator share.
#pragma once

#include <string>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DriverSupport
{
    struct DSProductFileSecret
    {
        std::string m_passPhrase;
        unsigned char m_salt[8];
        int m_iterationCount;

        /// The build's secret; a malformed setting is an internal fault.
        static const DSProductFileSecret& Get();

        /// Parses "<pass phrase>:<16 hex digits>:<count>"; false when malformed.
        static bool Parse(const std::string& in_setting, DSProductFileSecret& out_secret);
    };
}
}
