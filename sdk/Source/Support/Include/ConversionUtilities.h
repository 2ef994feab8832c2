// Helpers shared by the value conversions of the typed-data layer.
#pragma once

#include <utility>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "buf.h"

namespace Quarn::Support {

class ConversionUtilities
{
public:
    ConversionUtilities() = delete;

    // The first unread byte of a buffer record and the number of unread bytes.
    static std::pair<const unsigned char*, quarn_size_t> GetRemainingBuffer(const buf& in_buffer)
    {
        return {in_buffer.data + in_buffer.get, in_buffer.put - in_buffer.get};
    }
};

} // namespace Quarn::Support
