// The bit routines that are not templates: the text forms and the numeric
// structure.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"

#include <sqltypes.h>

#include <cstring>

namespace Quarn
{
namespace Support
{
    void SqlToCDetail::WriteBitAsChar(quarn_uint8 in_bit, void* io_target, quarn_int32* io_targetLength,
                                      quarn_int32 in_capacity, IConversionListener* in_listener)
    {
        *io_targetLength = 1;
        if (in_capacity < 2)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        if (nullptr != io_target)
        {
            char* text = static_cast<char*>(io_target);
            text[0] = (0 != in_bit) ? '1' : '0';
            text[1] = '\0';
        }
    }

    void SqlToCDetail::WriteBitAsNumeric(quarn_uint8 in_bit, void* io_target)
    {
        SQL_NUMERIC_STRUCT numeric;
        std::memset(&numeric, 0, sizeof(numeric));
        numeric.precision = 1;
        numeric.scale = 0;
        numeric.sign = 1;
        numeric.val[0] = in_bit;
        std::memcpy(io_target, &numeric, sizeof(numeric));
    }

    void BitToWCharFunctor::operator()(const void* in_source, quarn_int32, void* io_target,
                                       quarn_int32* io_targetLength, IConversionListener* in_listener) const
    {
        const quarn_int32 capacity = SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength);
        const char character = (0 != *static_cast<const quarn_uint8*>(in_source)) ? '1' : '0';
        *io_targetLength = capacity;
        if (ConversionUtilities::CopyAsciiToEncoding(&character, 1, io_target, io_targetLength, m_encoding, true))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
        }
        *io_targetLength = EncodingInfo::GetNumBytesInCodeUnit(m_encoding);
    }
}
}
