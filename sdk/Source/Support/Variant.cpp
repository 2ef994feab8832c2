// The setting value: constructors, numeric readers and the boolean reading.
#include "Support/Variant.h"

#include <utility>

#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SupportConstants.h"

namespace Quarn::Support {

Variant::Variant() : m_type(TYPE_NULL) {}

Variant::Variant(const char16_t* in_value) : m_value(in_value), m_type(TYPE_WSTRING) {}

Variant::Variant(const quarn_wstring& in_value) : m_value(in_value), m_type(TYPE_WSTRING) {}

// Takes over the text without copying it, then sets the source to null so that it ends in a
// defined state.
Variant::Variant(quarn_wstring&& io_value) noexcept : m_value(std::move(io_value)), m_type(TYPE_WSTRING)
{
    io_value.SetNull();
}

Variant::Variant(const quarn_string& in_value) : m_value(in_value), m_type(TYPE_STRING) {}

// Numbers are kept as text beside a tag for their type: 9 is held as "9", and the numeric readers
// parse it back.
Variant::Variant(quarn_int16 in_value)
    : m_value(NumberConverter::ConvertInt16ToWString(in_value)), m_type(TYPE_INT16)
{
}

Variant::Variant(quarn_uint16 in_value)
    : m_value(NumberConverter::ConvertUInt16ToWString(in_value)), m_type(TYPE_UINT16)
{
}

Variant::Variant(quarn_uint32 in_value)
    : m_value(NumberConverter::ConvertUInt32ToWString(in_value)), m_type(TYPE_UINT32)
{
}

Variant::Variant(quarn_uint64 in_value)
    : m_value(NumberConverter::ConvertUInt64ToWString(in_value)), m_type(TYPE_UINT64)
{
}

Variant::Variant(Variant&& io_other) noexcept : m_value(std::move(io_other.m_value)), m_type(io_other.m_type)
{
    // The source keeps its type tag but loses its text, so its boolean reading is false afterwards
    // for every tag.
    io_other.m_value.SetNull();
}

Variant& Variant::operator=(const quarn_wstring& in_value)
{
    m_value = in_value;
    // The old tag has to go with the old text, or GetBoolValue would judge a word by the rule for
    // numbers.
    m_type = TYPE_WSTRING;
    return *this;
}

quarn_int16 Variant::GetInt16Value() const
{
    // Parses the text without looking at m_type, so a value built from a string goes through the
    // same conversion as one built from a number.
    return NumberConverter::ConvertWStringToInt16(m_value, true);
}

quarn_int32 Variant::GetInt32Value() const
{
    return NumberConverter::ConvertWStringToInt32(m_value, true);
}

quarn_uint16 Variant::GetUInt16Value() const
{
    return NumberConverter::ConvertWStringToUInt16(m_value, true);
}

quarn_uint32 Variant::GetUInt32Value() const
{
    return NumberConverter::ConvertWStringToUInt32(m_value, true);
}

quarn_uint64 Variant::GetUInt64Value() const
{
    return NumberConverter::ConvertWStringToUInt64(m_value, true);
}

bool Variant::GetBoolValue() const
{
    // Worked out first because the branches below read character 0, which exists just when the
    // text is not empty.
    const bool empty = m_value.IsNull() || (0 == m_value.GetLength());
    switch (m_type)
    {
        case TYPE_WSTRING:
        case TYPE_STRING:
        {
            if (empty || m_value.CaseInsensitiveEquals(Constants::FalseWord(), CASE_INSENSITIVE_FOLD) ||
                m_value.CaseInsensitiveEquals(Constants::NoWord(), CASE_INSENSITIVE_FOLD))
            {
                return false;
            }
            if (1 == m_value.GetLength())
            {
                // A single character is false for f, n (either case) or 0 and true otherwise, so
                // "7" is true. Longer text that is neither false word is true whatever it starts
                // with.
                const char16_t c = m_value.GetConstBuffer()[0];
                return !((u'f' == c) || (u'F' == c) || (u'0' == c) || (u'n' == c) || (u'N' == c));
            }
            return true;
        }
        case TYPE_NULL:
            return false;
        default:
            // Numeric tags look at the first digit alone: "0" is false, "10" is true.
            return !empty && (u'0' != m_value.GetConstBuffer()[0]);
    }
}

} // namespace Quarn::Support
