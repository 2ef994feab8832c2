// The swap-device factory: a disk swap device unless the memory strategy
// keeps everything in memory.
#include "DSI/TemporaryTable/SwapDeviceFactory.h"

#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/DiskSwapDevice.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
    // Refuses a null manager with a general error, then returns an empty pointer when the
    // process-wide memory manager reports strategy 1, and otherwise a new disk device that the
    // caller owns.
    Support::AutoPtr<ISwapDevice> SwapDeviceFactory::CreateSwapDevice(IRowBlockBufferProvider* in_swapManager)
    {
        if (nullptr == in_swapManager)
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::SUPPORT_ERROR,
                                                quarn_wstring(u"InvalidNullParam")));
        }
        if (1 == MemoryManager::GetInstance()->GetMemoryStrategy())
        {
            // SwapManager::GetBlockBySwapping tests for this empty pointer and turns it into a
            // memory allocation error.
            return Support::AutoPtr<ISwapDevice>();
        }
        return Support::AutoPtr<ISwapDevice>(new DiskSwapDevice(in_swapManager));
    }
}
}
