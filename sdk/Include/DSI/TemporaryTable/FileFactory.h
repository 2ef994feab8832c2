// FileFactory: the spill file of every component that spills (swap devices,
// long-data caches, hash maps, join partitions), by the memory strategy: a
// memory file under strategy 1, else a swap file, encrypted when the driver's
// EncryptSwapFile property is 1.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/IFile.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace DSI
{
    class FileFactory
    {
    public:
        /// Block size of the memory files of strategy 1.
        static constexpr quarn_uint32 MEMORY_FILE_BLOCK_SIZE = 16384;

        /// By the process's memory strategy and the driver's encryption property.
        static Support::AutoPtr<Support::IFile> Create(Support::ILogger* in_log);

        /// By the strategy and encryption given.
        static Support::AutoPtr<Support::IFile> Create(Support::ILogger* in_log, quarn_uint16 in_memoryStrategy,
                                                      bool in_encrypt);

        /// The driver's EncryptSwapFile property is 1 (false without a driver).
        static bool IsSwapFileEncryptionOn();
    };
}
}
