// The typed readers of connection keys: flags, 16-, 32- and 64-bit numbers,
// texts in either width, and the keys a connection cannot do without.
#include "Core/DSI/COSettingReader.h"

#include "Core/DSI/COError.h"
#include "DSI/Core/DSIConnection.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/Variant.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::NumberConverter;
    using Support::quarn_wstring;

    // Looks up connection keys in the settings map and converts their text to the type the caller
    // wants. The typed readers go through Find, which tells an absent key from a present one, and
    // the number readers share ReadNumber, which differs only in the converter passed to it. The
    // returned bool reports whether the key was read, not what its value is, so a caller can set a
    // default first and ignore the answer. Bad numbers leave by an exception that refuses the
    // connection.
    Support::quarn_string ToUtf8Text(const quarn_wstring& in_text)
    {
        return in_text.IsNull() ? Support::quarn_string() : in_text.GetAsAnsiString(Support::ENC_UTF8);
    }

    namespace
    {
        // A number read from a key's text; text that is no number of the
        // target's type ends the connect naming the key and the text.
        template <typename T, typename Convert>
        bool ReadNumber(const COSettingReader& in_reader, const char16_t* in_key, T& io_value, Convert in_convert)
        {
            const quarn_wstring* text = in_reader.Find(in_key);
            if (nullptr == text)
            {
                return false;
            }
            try
            {
                // The assignment happens after the conversion has returned, so a text that throws
                // leaves io_value as it was.
                io_value = in_convert(*text);
            }
            catch (const Support::NumberConversionOutOfRangeException&)
            {
                // Handlers are tried in order, so the out-of-range case stands ahead of the
                // general one to keep its own message.
                ThrowCOError(Support::DIAG_UNABLE_TO_CONNECT, "COSettingNumberTooLarge", {quarn_wstring(in_key), *text});
            }
            catch (const Support::NumberConversionException&)
            {
                ThrowCOError(Support::DIAG_UNABLE_TO_CONNECT, "COSettingNotANumber", {quarn_wstring(in_key), *text});
            }
            return true;
        }
    }

    const quarn_wstring* COSettingReader::Find(const char16_t* in_key) const
    {
        const Support::Variant* value = nullptr;
        if (!DSI::DSIConnection::FindConnectionSetting(quarn_wstring(in_key), m_settings, value))
        {
            return nullptr;
        }
        // Nothing is copied here: the pointer leads to the text inside the Variant found, so a
        // caller that outlives the settings must take a copy.
        return &value->GetWStringValue();
    }

    const quarn_wstring& COSettingReader::Required(const char16_t* in_key) const
    {
        return DSI::DSIConnection::GetConnectionSetting(quarn_wstring(in_key), m_settings).GetWStringValue();
    }

    bool COSettingReader::Flag(const char16_t* in_key, bool& io_value) const
    {
        const quarn_wstring* text = Find(in_key);
        if (nullptr == text)
        {
            return false;
        }
        // The comparison is exact: "0", "true" and empty text all store false, and the read still
        // returns true because the key was there.
        io_value = (quarn_wstring(u"1") == *text);
        return true;
    }

    bool COSettingReader::FlagNonEmpty(const char16_t* in_key, bool& io_value) const
    {
        const quarn_wstring* text = Find(in_key);
        // Empty text leaves before the store, which keeps a default of true that Flag would
        // overwrite with false.
        if ((nullptr == text) || (0 == text->GetLength()))
        {
            return false;
        }
        io_value = (quarn_wstring(u"1") == *text);
        return true;
    }

    bool COSettingReader::LenientFlag(const char16_t* in_key, bool& io_value) const
    {
        const quarn_wstring* text = Find(in_key);
        if (nullptr == text)
        {
            return false;
        }
        io_value = Support::Variant(*text).GetBoolValue();
        return true;
    }

    bool COSettingReader::U16(const char16_t* in_key, quarn_uint16& io_value) const
    {
        return ReadNumber(*this, in_key, io_value,
                          [](const quarn_wstring& in_text) { return NumberConverter::ConvertWStringToUInt16(in_text); });
    }

    bool COSettingReader::U32(const char16_t* in_key, quarn_uint32& io_value) const
    {
        return ReadNumber(*this, in_key, io_value,
                          [](const quarn_wstring& in_text) { return NumberConverter::ConvertWStringToUInt32(in_text); });
    }

    bool COSettingReader::U64(const char16_t* in_key, quarn_uint64& io_value) const
    {
        return ReadNumber(*this, in_key, io_value,
                          [](const quarn_wstring& in_text) { return NumberConverter::ConvertWStringToUInt64(in_text); });
    }

    bool COSettingReader::I32(const char16_t* in_key, quarn_int32& io_value) const
    {
        return ReadNumber(*this, in_key, io_value,
                          [](const quarn_wstring& in_text) { return NumberConverter::ConvertWStringToInt32(in_text); });
    }

    bool COSettingReader::I32InRange(const char16_t* in_key, quarn_int32 in_min, quarn_int32 in_max,
                                     quarn_int32& io_value) const
    {
        // Read into a local first, so that a number outside the range does not reach io_value.
        quarn_int32 value = 0;
        if (!I32(in_key, value))
        {
            return false;
        }
        // Both limits are allowed values: with 1 to 10, "10" is stored and "11" throws, its
        // message carrying the key, "11", 1 and 10 in that order.
        if ((value < in_min) || (value > in_max))
        {
            // The second Find is dereferenced without a check because I32 has just returned true
            // for the same key.
            ThrowCOError(Support::DIAG_UNABLE_TO_CONNECT, "COSettingOutOfRange",
                         {quarn_wstring(in_key), *Find(in_key), NumberConverter::ConvertInt32ToWString(in_min),
                          NumberConverter::ConvertInt32ToWString(in_max)});
        }
        io_value = value;
        return true;
    }

    bool COSettingReader::Text(const char16_t* in_key, quarn_wstring& io_value) const
    {
        const quarn_wstring* text = Find(in_key);
        if (nullptr != text)
        {
            io_value = *text;
        }
        return nullptr != text;
    }

    bool COSettingReader::Text(const char16_t* in_key, Support::quarn_string& io_value) const
    {
        const quarn_wstring* text = Find(in_key);
        if (nullptr != text)
        {
            // Goes through ToUtf8Text so that a null text arrives as an empty string.
            io_value = ToUtf8Text(*text);
        }
        return nullptr != text;
    }
}
}
