// The ways a connection key's value is read: flags that are true only for
// the text "1", numbers (text that is no number ends the connect with a
// message naming the key and the text), texts and required keys.  A key that is absent leaves the
// target unchanged and the read answers false.
#pragma once

#include "Support/ConnectionSettingParser.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COSettingReader
    {
    public:
        explicit COSettingReader(const Support::DSIConnSettingRequestMap& in_settings) : m_settings(in_settings) {}

        // The value's text, or null when the key is absent.
        const Support::quarn_wstring* Find(const char16_t* in_key) const;
        // "DSIReqSettingNotFound" naming the key when it is absent; empty text satisfies it.
        const Support::quarn_wstring& Required(const char16_t* in_key) const;

        bool Flag(const char16_t* in_key, bool& io_value) const;
        // As Flag, but empty text counts as absent.
        bool FlagNonEmpty(const char16_t* in_key, bool& io_value) const;
        // False for empty text, "false", "no" and f F 0 n N alone; true otherwise.
        bool LenientFlag(const char16_t* in_key, bool& io_value) const;

        bool U16(const char16_t* in_key, quarn_uint16& io_value) const;
        bool U32(const char16_t* in_key, quarn_uint32& io_value) const;
        bool U64(const char16_t* in_key, quarn_uint64& io_value) const;
        bool I32(const char16_t* in_key, quarn_int32& io_value) const;
        // As I32; a number outside in_min to in_max ends the connect naming the key and the value.
        bool I32InRange(const char16_t* in_key, quarn_int32 in_min, quarn_int32 in_max, quarn_int32& io_value) const;

        bool Text(const char16_t* in_key, Support::quarn_wstring& io_value) const;
        // The text as UTF-8.
        bool Text(const char16_t* in_key, Support::quarn_string& io_value) const;

    private:
        const Support::DSIConnSettingRequestMap& m_settings;
    };

    Support::quarn_string ToUtf8Text(const Support::quarn_wstring& in_text);
}
}
