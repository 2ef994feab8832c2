// What every SQL-to-C routine shares: the capacity of a target description,
// the raw-bytes copy into C BINARY and the code-unit width of an encoding.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"

#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>
#include <limits>

namespace Quarn
{
namespace Support
{
    // Sizes above 2147483647 are cut to that value, as a plain cast could make them negative and
    // CopyBytesWithTruncation treats a negative capacity as no room. So 4294967295 becomes
    // 2147483647.
    quarn_int32 SqlToCDetail::GetTargetCapacity(const SqlCTypeMetadata& in_target)
    {
        const quarn_uint32 size = in_target.GetAvailableSize();
        constexpr quarn_uint32 largest = static_cast<quarn_uint32>(std::numeric_limits<quarn_int32>::max());
        return static_cast<quarn_int32>((size > largest) ? largest : size);
    }

    // The switch is passed as a pointer to a member function, so one routine serves any bool
    // setting. Settings given to the call override those of the source, and without either the
    // result is false.
    bool SqlToCDetail::ReadConversionSwitch(const SqlTypeMetadata& in_source, IConversionSettings* in_settings,
                                            bool (IConversionSettings::*in_switch)())
    {
        bool value = false;
        IConversionSettings* sourceSettings = in_source.GetConversionSettings();
        if (nullptr != sourceSettings)
        {
            value = (sourceSettings->*in_switch)();
        }
        if (nullptr != in_settings)
        {
            value = (in_settings->*in_switch)();
        }
        return value;
    }

    RawBytesToBinaryFunctor::RawBytesToBinaryFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target,
                                                     IConversionSettings*)
        : m_capacity(SqlToCDetail::GetTargetCapacity(in_target))
    {
    }

    void ConversionUtilities::CopyBytesWithTruncation(const void* in_source, const quarn_int32* in_sourceLength,
                                                      void* io_target, quarn_int32* io_targetLength,
                                                      IConversionListener* in_listener)
    {
        // A length from -1 to -2147483642 marks the first bytes of a longer
        // value; anything further below carries no bytes at all.
        constexpr quarn_int32 lowestPartial = -2147483642;
        const quarn_int32 length = *in_sourceLength;
        const bool isPartial = (length < 0) && (length >= lowestPartial);
        // A length of -5 means 5 bytes are at hand and more exist, while -2147483643 gives 0. The
        // lower bound also keeps the negation within 32 bits.
        const quarn_int32 available = (length >= 0) ? length : (isPartial ? -length : 0);
        if (nullptr == io_target)
        {
            *io_targetLength = available;
            return;
        }
        const quarn_int32 capacity = (*io_targetLength < 0) ? 0 : *io_targetLength;
        if (available <= capacity)
        {
            // With zero bytes memcpy is skipped, so the source pointer is not used for an empty
            // value.
            if (0 < available)
            {
                std::memcpy(io_target, in_source, static_cast<quarn_size_t>(available));
            }
            // All the bytes at hand fitted, yet the value itself is longer, so truncation is still
            // reported.
            if (isPartial)
            {
                in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
            }
        }
        else
        {
            // With 10 bytes at hand and room for 4, the first 4 are copied and the length returned
            // is 10, so the caller can see what was left out.
            if (0 < capacity)
            {
                std::memcpy(io_target, in_source, static_cast<quarn_size_t>(capacity));
            }
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
        }
        *io_targetLength = available;
    }
}
}
