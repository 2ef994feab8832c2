// TDWGuid: the text form in both directions, order, sort key and hash of
// GUID values.
#include "Support/TypedDataWrapper/TDWGuid.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/TDWValueSupport.h"

#include <cstring>

namespace Quarn
{
namespace Support
{
    namespace TDWGuidDetail
    {
        const char s_hexDigits[] = "0123456789ABCDEF";

        int HexValue(char in_char)
        {
            if ((in_char >= '0') && (in_char <= '9'))
            {
                return in_char - '0';
            }
            if ((in_char >= 'A') && (in_char <= 'F'))
            {
                return in_char - 'A' + 10;
            }
            if ((in_char >= 'a') && (in_char <= 'f'))
            {
                return in_char - 'a' + 10;
            }
            return -1;
        }

        // Hex digits, most significant first, as one number.
        bool ReadHexNumber(const char* in_source, quarn_size_t in_sourceLength, quarn_uint32& out_value)
        {
            QUARN_ASSERT(in_source);
            quarn_uint32 value = 0;
            for (quarn_size_t i = 0; i < in_sourceLength; ++i)
            {
                const int digit = HexValue(in_source[i]);
                if (digit < 0)
                {
                    return false;
                }
                value = (value << 4) | static_cast<quarn_uint32>(digit);
            }
            out_value = value;
            return true;
        }

        // Pairs of hex digits, one byte each, in text order.
        bool ReadHexBytes(const char* in_source, quarn_size_t in_sourceLength, quarn_uint8* in_target)
        {
            QUARN_ASSERT(in_source);
            QUARN_ASSERT(in_target);
            QUARN_ASSERT(0 == (in_sourceLength % 2));
            for (quarn_size_t i = 0; i < in_sourceLength; i += 2)
            {
                const int high = HexValue(in_source[i]);
                const int low = HexValue(in_source[i + 1]);
                if ((high < 0) || (low < 0))
                {
                    return false;
                }
                in_target[i / 2] = static_cast<quarn_uint8>((high << 4) | low);
            }
            return true;
        }

        void WriteHexNumber(quarn_uint32 in_value, quarn_size_t in_digits, char* in_target)
        {
            QUARN_ASSERT(in_target);
            for (quarn_size_t i = 0; i < in_digits; ++i)
            {
                in_target[in_digits - 1 - i] = s_hexDigits[(in_value >> (4 * i)) & 0xF];
            }
        }

        void WriteHexBytes(const quarn_uint8* in_source, quarn_size_t in_count, char* in_target)
        {
            QUARN_ASSERT(in_source);
            QUARN_ASSERT(in_target);
            for (quarn_size_t i = 0; i < in_count; ++i)
            {
                in_target[2 * i] = s_hexDigits[in_source[i] >> 4];
                in_target[2 * i + 1] = s_hexDigits[in_source[i] & 0xF];
            }
        }

        // Reads the five groups into the fields one after the other; false at
        // the first bad digit, with the groups before it already stored.
        bool ReadGroups(TDWGuid& io_value, const char* in_text)
        {
            quarn_uint32 number = 0;
            if (!ReadHexNumber(in_text, 8, number))
            {
                return false;
            }
            io_value.Data1 = number;
            if (!ReadHexNumber(in_text + 9, 4, number))
            {
                return false;
            }
            io_value.Data2 = static_cast<quarn_uint16>(number);
            if (!ReadHexNumber(in_text + 14, 4, number))
            {
                return false;
            }
            io_value.Data3 = static_cast<quarn_uint16>(number);
            quarn_uint8 bytes[6];
            if (!ReadHexBytes(in_text + 19, 4, bytes))
            {
                return false;
            }
            std::memcpy(io_value.Data4, bytes, 2);
            if (!ReadHexBytes(in_text + 24, 12, bytes))
            {
                return false;
            }
            std::memcpy(io_value.Data4 + 2, bytes, 6);
            return true;
        }
    }

    namespace tgd = TDWGuidDetail;
    namespace tvs = TDWValueSupport;

    TDWGuid::TDWGuid() : Data1(0), Data2(0), Data3(0), Data4 {}, m_isValid(false)
    {
    }

    TDWGuid::TDWGuid(const QuarnGuid& in_guid) :
        Data1(in_guid.Data1), Data2(in_guid.Data2), Data3(in_guid.Data3), Data4 {}, m_isValid(true)
    {
        std::memcpy(Data4, in_guid.Data4, sizeof(Data4));
    }

    TDWGuid::TDWGuid(const quarn_wstring& in_value, bool in_throwOnError) : TDWGuid()
    {
        Set(in_value, in_throwOnError);
    }

    TDWGuid::TDWGuid(const char* in_value, quarn_size_t in_length, bool in_throwOnError) : TDWGuid()
    {
        Set(in_value, in_length, in_throwOnError);
    }

    TDWGuid::TDWGuid(const char* in_value, bool in_throwOnError) : TDWGuid()
    {
        Set(in_value, (nullptr == in_value) ? 0 : std::strlen(in_value), in_throwOnError);
    }

    TDWGuid::TDWGuid(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool) : m_isValid(true)
    {
        QUARN_ASSERT(in_sortkeyBuffer);
        QUARN_ASSERT(in_length == TDWGuid::SORTKEY_LENGTH);
        Data1 = tvs::GetBigEndian32(in_sortkeyBuffer);
        Data2 = tvs::GetBigEndian16(in_sortkeyBuffer + 4);
        Data3 = tvs::GetBigEndian16(in_sortkeyBuffer + 6);
        std::memcpy(Data4, in_sortkeyBuffer + 8, sizeof(Data4));
    }

    void TDWGuid::Set(const quarn_wstring& in_value, bool in_throwOnError)
    {
        const quarn_string text = tvs::ToUtf8(in_value);
        Set(text.data(), text.size(), in_throwOnError);
    }

    void TDWGuid::Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError)
    {
        tvs::ParseFailure failure { QU_ERR_INVALID_GUID_VALUE, in_value, in_length };
        bool parsed = false;
        if (nullptr != in_value)
        {
            quarn_size_t begin = 0;
            quarn_size_t end = in_length;
            while ((begin < end) && (' ' == in_value[begin]))
            {
                ++begin;
            }
            while ((end > begin) && (' ' == in_value[end - 1]))
            {
                --end;
            }
            if (begin < end)
            {
                // Past the blank trimming, failures report the trimmed text.
                failure.m_text = in_value + begin;
                failure.m_length = end - begin;
                const char* text = in_value + begin;
                quarn_size_t length = end - begin;
                bool bracesMatch = true;
                if ('{' == text[0])
                {
                    bracesMatch = (length >= 2) && ('}' == text[length - 1]);
                    ++text;
                    length -= 2;
                }
                parsed = bracesMatch && (TEXT_LENGTH == length) && ('-' == text[8]) && ('-' == text[13]) &&
                         ('-' == text[18]) && ('-' == text[23]) && tgd::ReadGroups(*this, text);
            }
        }
        if (parsed)
        {
            m_isValid = true;
            return;
        }
        if (in_throwOnError)
        {
            tvs::Throw(failure);
        }
        m_isValid = false;
    }

    void TDWGuid::ToCharArray(char* out_buffer, bool in_addTerminator) const
    {
        QUARN_ASSERT(out_buffer);
        tgd::WriteHexNumber(Data1, 8, out_buffer);
        out_buffer[8] = '-';
        tgd::WriteHexNumber(Data2, 4, out_buffer + 9);
        out_buffer[13] = '-';
        tgd::WriteHexNumber(Data3, 4, out_buffer + 14);
        out_buffer[18] = '-';
        tgd::WriteHexBytes(Data4, 2, out_buffer + 19);
        out_buffer[23] = '-';
        tgd::WriteHexBytes(Data4 + 2, 6, out_buffer + 24);
        if (in_addTerminator)
        {
            out_buffer[TEXT_LENGTH] = '\0';
        }
    }

    quarn_string TDWGuid::ToString() const
    {
        quarn_string text(TEXT_LENGTH, '0');
        ToCharArray(&text[0], false);
        return text;
    }

    QuarnGuid TDWGuid::GetGuid() const
    {
        QuarnGuid guid {};
        guid.Data1 = Data1;
        guid.Data2 = Data2;
        guid.Data3 = Data3;
        std::memcpy(guid.Data4, Data4, sizeof(Data4));
        return guid;
    }

    bool TDWGuid::operator==(const TDWGuid& in_other) const
    {
        return (Data1 == in_other.Data1) && (Data2 == in_other.Data2) && (Data3 == in_other.Data3) &&
               (m_isValid == in_other.m_isValid) && (0 == std::memcmp(Data4, in_other.Data4, sizeof(Data4)));
    }

    bool TDWGuid::operator!=(const TDWGuid& in_other) const
    {
        return !(*this == in_other);
    }

    bool TDWGuid::operator<(const TDWGuid& in_other) const
    {
        if (Data1 != in_other.Data1)
        {
            return Data1 < in_other.Data1;
        }
        if (Data2 != in_other.Data2)
        {
            return Data2 < in_other.Data2;
        }
        if (Data3 != in_other.Data3)
        {
            return Data3 < in_other.Data3;
        }
        return std::memcmp(Data4, in_other.Data4, sizeof(Data4)) < 0;
    }

    bool TDWGuid::operator<=(const TDWGuid& in_other) const
    {
        return (*this == in_other) || (*this < in_other);
    }

    bool TDWGuid::operator>(const TDWGuid& in_other) const
    {
        return in_other < *this;
    }

    bool TDWGuid::operator>=(const TDWGuid& in_other) const
    {
        return (*this == in_other) || (*this > in_other);
    }

    quarn_size_t TDWGuid::GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const
    {
        QUARN_ASSERT(io_buffer);
        QUARN_ASSERT(in_length >= TDWGuid::SORTKEY_LENGTH);
        // An unset GUID (a NULL cell, a failed parse) has no data to order by;
        // it gets the lowest key so that sorting it can never end the process.
        if (!m_isValid)
        {
            std::memset(io_buffer, 0, SORTKEY_LENGTH);
            return SORTKEY_LENGTH;
        }
        tvs::PutBigEndian32(io_buffer, Data1);
        tvs::PutBigEndian16(io_buffer + 4, Data2);
        tvs::PutBigEndian16(io_buffer + 6, Data3);
        std::memcpy(io_buffer + 8, Data4, sizeof(Data4));
        return SORTKEY_LENGTH;
    }

    quarn_uint64 TDWGuid::Hash(const TDWGuid& in_value, quarn_uint32 in_seed)
    {
        quarn_uint8 bytes[16];
        tvs::PutLittleEndian32(bytes, in_value.Data1);
        tvs::PutLittleEndian16(bytes + 4, in_value.Data2);
        tvs::PutLittleEndian16(bytes + 6, in_value.Data3);
        std::memcpy(bytes + 8, in_value.Data4, sizeof(in_value.Data4));
        return DSIBinaryHasher::Hash(bytes, sizeof(bytes), in_seed);
    }
}
}
