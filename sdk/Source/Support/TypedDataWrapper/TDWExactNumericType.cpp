// The exact numeric value's constructors and its magnitude-bytes Set.
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sqltypes.h>

#include "Support/Exceptions/SupportException.h"

namespace Quarn::Support {

namespace TDWExactNumericDetail {

constexpr quarn_int16 MAX_MAGNITUDE_BYTES = 55;

[[noreturn]] void ThrowLengthError(const char16_t* in_reason)
{
    QUARN_THROW(SupportException(SupportError(QU_ERR_TDW_NUMERIC_RANGE),
                                 std::vector<quarn_wstring>{quarn_wstring(in_reason), quarn_wstring(u"Set")}));
}

} // namespace TDWExactNumericDetail

TDWExactNumericType::TDWExactNumericType(const tagSQL_NUMERIC_STRUCT& in_numeric, quarn_int32 in_scale)
{
    Set(in_numeric.val, SQL_MAX_NUMERIC_LEN, 1 == in_numeric.sign, static_cast<quarn_int16>(in_scale), true);
}

TDWExactNumericType::TDWExactNumericType(const TDWExactNumericType& in_other)
    : m_exponent(in_other.m_exponent), m_magnitude(in_other.m_magnitude), m_sign(in_other.m_sign), m_invalid(false)
{
}

void TDWExactNumericType::Set(const quarn_uint8* in_bytes, quarn_int16 in_length, bool in_isPositive,
                              quarn_int16 in_scale, bool in_throwOnError)
{
    if ((in_length < 0) || (in_length > TDWExactNumericDetail::MAX_MAGNITUDE_BYTES))
    {
        if (in_throwOnError)
        {
            TDWExactNumericDetail::ThrowLengthError((in_length < 0) ? u"Negative value length"
                                                                    : u"Value length out-of-range");
        }
        m_invalid = true;
        return;
    }
    quarn_uint32 words[LargeInteger::WORD_ARRAY_SIZE] = {};
    for (quarn_int16 i = 0; i < in_length; ++i)
    {
        words[i / 4] |= static_cast<quarn_uint32>(in_bytes[i]) << (8 * (i % 4));
    }
    m_magnitude = LargeInteger(words, static_cast<quarn_uint16>((in_length + 3) / 4));
    m_exponent = -in_scale;
    m_sign = in_isPositive ? 1 : -1;
}

} // namespace Quarn::Support
