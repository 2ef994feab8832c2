// SwapDeviceFactory: the swap device of a swap manager, or none when the
// memory strategy keeps everything in memory.
#pragma once

#include "DSI/TemporaryTable/ISwapDevice.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IRowBlockBufferProvider;

    class SwapDeviceFactory
    {
    public:
        /// "InvalidNullParam" for a null manager; null under strategy 1.
        static Support::AutoPtr<ISwapDevice> CreateSwapDevice(IRowBlockBufferProvider* in_swapManager);
    };
}
}
