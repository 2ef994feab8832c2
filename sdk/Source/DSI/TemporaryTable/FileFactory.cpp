// The spill-file factory: memory files under strategy 1, swap files in the
// driver-wide swap folder otherwise, wrapped in the AES-256 block encryption
// when EncryptSwapFile is on.  The folder itself is private to the user but
// never encrypted: the per-file encryption is the only protection.
#include "DSI/TemporaryTable/FileFactory.h"

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/IDriver.h"
#include "DSI/MemoryManager/MemoryFile.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "Support/AttributeData.h"
#include "Support/PlatformAbstraction/EncryptedRandomAccessFile.h"
#include "Support/PlatformAbstraction/SwapFile.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
    bool FileFactory::IsSwapFileEncryptionOn()
    {
        const Support::AttributeData* property = DSIDriverSingleton::GetDriverProperty(DSI_DRIVER_ENCRYPT_SWAP_FILES);
        return (nullptr != property) && (1 == property->GetUInt32Value());
    }

    Support::AutoPtr<Support::IFile> FileFactory::Create(Support::ILogger* in_log)
    {
        const bool encrypt = IsSwapFileEncryptionOn();
        return Create(in_log, MemoryManager::GetInstance()->GetMemoryStrategy(), encrypt);
    }

    Support::AutoPtr<Support::IFile> FileFactory::Create(Support::ILogger* in_log, quarn_uint16 in_memoryStrategy,
                                                        bool in_encrypt)
    {
        switch (in_memoryStrategy)
        {
            case 1:
                return Support::AutoPtr<Support::IFile>(new MemoryFile(MEMORY_FILE_BLOCK_SIZE));
            case 2:
            case 3:
            {
                Support::AutoPtr<Support::IFile> file(new Support::SwapFile(in_log));
                if (in_encrypt)
                {
                    return Support::AutoPtr<Support::IFile>(new Support::EncryptedRandomAccessFile(std::move(file), in_log));
                }
                return file;
            }
            default:
                QUARN_THROW(DSIException(quarn_wstring(u"GenErr1"),
                                         std::vector<quarn_wstring>{quarn_wstring(u"Invalid memory strategy.")}));
        }
    }
}
}
