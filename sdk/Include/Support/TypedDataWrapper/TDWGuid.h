// TDWGuid: one value of the SQL GUID type, a 128-bit identifier in the
// layout of the platform GUID structure, with a flag that says whether the
// value holds a GUID at all (a NULL cell holds a default, unset one).
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    /// The 16-byte GUID structure of the platform interfaces (the layout of
    /// SQLGUID): Data1 to Data3 in native byte order, Data4 as written.
    struct QuarnGuid
    {
        quarn_uint32 Data1;
        quarn_uint16 Data2;
        quarn_uint16 Data3;
        quarn_uint8 Data4[8];
    };
    static_assert(sizeof(QuarnGuid) == 16, "QuarnGuid must have the layout of SQLGUID");

    struct TDWGuid
    {
        quarn_uint32 Data1;
        quarn_uint16 Data2;
        quarn_uint16 Data3;
        quarn_uint8 Data4[8];

        static constexpr quarn_size_t SORTKEY_LENGTH = 16;

        /// The characters of the text form, without a terminator.
        static constexpr quarn_size_t TEXT_LENGTH = 36;

        /// All zero, not valid.
        TDWGuid();

        explicit TDWGuid(const QuarnGuid& in_guid);

        /// Parse the text; they add no validity test of their own.
        TDWGuid(const quarn_wstring& in_value, bool in_throwOnError);
        TDWGuid(const char* in_value, quarn_size_t in_length, bool in_throwOnError);
        TDWGuid(const char* in_value, bool in_throwOnError);

        /// Reads a key of GetSortKey back; the result is always valid.
        TDWGuid(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate);

        /// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either case, optionally in
        /// braces, with blanks around it. Without in_throwOnError a failure
        /// clears the valid flag instead of throwing.
        void Set(const quarn_wstring& in_value, bool in_throwOnError);
        void Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError);

        bool IsValid() const { return m_isValid; }

        /// The 36 upper-case characters, and a NUL at offset 36 when asked.
        void ToCharArray(char* out_buffer, bool in_addTerminator) const;
        quarn_string ToString() const;

        /// The GUID fields; meaningful only for a valid value.
        QuarnGuid GetGuid() const;

        /// Equal data and equal valid flags.
        bool operator==(const TDWGuid& in_other) const;
        bool operator!=(const TDWGuid& in_other) const;

        /// By the data alone; <= and >= also need == (valid flags included).
        bool operator<(const TDWGuid& in_other) const;
        bool operator<=(const TDWGuid& in_other) const;
        bool operator>(const TDWGuid& in_other) const;
        bool operator>=(const TDWGuid& in_other) const;

        /// Bytes in the order of the text's hex digits; an unset GUID writes
        /// sixteen zero bytes, whatever its data fields hold.
        quarn_size_t GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const;

        /// Over the sixteen data bytes; the valid flag does not enter.
        static quarn_uint64 Hash(const TDWGuid& in_value, quarn_uint32 in_seed);

    private:
        bool m_isValid;
    };
}
}
