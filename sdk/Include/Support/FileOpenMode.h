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
        OPENMODE_SWAP = 7,
        /// As OPENMODE_APPEND, for a file that must be the user's own (a
        /// log): never opened through a link at its name, and never a file
        /// that is not a regular file, that another user owns or that others
        /// can write.  A new one is made readable by others at most.
        OPENMODE_OWN_APPEND = 8,
        /// As OPENMODE_OWN_APPEND, the file emptied once it passed the checks.
        OPENMODE_OWN_WRITE_NEW = 9
    };

    /// The enumerator's name; any other value ends the process.
    const char* ToString(FileOpenMode in_mode);
}
}
