// DSConfigurationWriter: writes one value of a machine-wide settings key,
// the counterpart of the reader of the driver-wide configuration.  A key path
// "SOFTWARE\<Name>\<Section...>" is the section of <name>.ini in the
// machine-wide folder; the file is rewritten whole under a new name and
// renamed into place, so a reader never sees half a file.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    class DSConfigurationWriter
    {
    public:
        DSConfigurationWriter() = delete;

        /// Inserts or replaces the value; false with the system's text of the
        /// failure when the file cannot be written.
        static bool SetMachineValue(const quarn_wstring& in_keyPath, const quarn_wstring& in_name,
                                    const quarn_wstring& in_value, quarn_wstring& out_errorText);
    };
}
}
