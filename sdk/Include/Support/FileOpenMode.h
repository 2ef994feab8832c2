// The open modes shared by every file of the driver.
#pragma once

namespace Quarn
{
namespace Support
{
    enum FileOpenMode : int
    {
        OPENMODE_READONLY = 1,
        OPENMODE_WRITE_NEW = 2,
        OPENMODE_APPEND = 3,
        OPENMODE_READWRITE = 4,
        OPENMODE_READWRITE_NEW = 5,
        OPENMODE_READAPPEND = 6,
        /// As OPENMODE_READWRITE_NEW, for a private temporary file that is gone once closed.
        OPENMODE_SWAP = 7
    };

    /// The enumerator's name; any other value ends the process.
    const char* ToString(FileOpenMode in_mode);
}
}
