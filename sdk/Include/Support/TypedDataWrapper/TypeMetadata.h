// TypeMetadata: what the SQL-side and the C-side type descriptions share:
// the type id, the precision radix, the transfer octet length, the encoding
// of character data and the ten classification flags.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <map>

namespace Quarn
{
namespace Support
{
    /// Custom descriptor fields of a type description, by field identifier.
    typedef std::map<quarn_int32, quarn_wstring> TypeMetadataFieldMap;

    class TypeMetadata
    {
    public:
        virtual ~TypeMetadata();

        /// Throws when the description does not describe a usable type.
        virtual void CheckValidity() const = 0;

        /// Custom descriptor fields; the base supports none and throws
        /// InvalidOperationException.
        virtual void SetField(quarn_int32 in_fieldIdentifier, const quarn_wstring& in_value);
        virtual quarn_wstring GetField(quarn_int32 in_fieldIdentifier) const;

        /// The custom fields; the base answers one process-wide empty map.
        virtual const TypeMetadataFieldMap& GetFieldMap() const;

        TDWType GetTDWType() const { return m_tdwType; }
        quarn_int32 GetNumPrecRadix() const { return m_numPrecRadix; }
        quarn_uint32 GetOctetLength() const { return m_octetLength; }
        EncodingType GetEncoding() const { return m_encoding; }

        bool IsApproximateNumericType() const { return m_isApproximateNumeric; }
        bool IsBinaryType() const { return m_isBinary; }
        bool IsCharacterType() const { return m_isCharacter; }
        bool IsDatetimeType() const { return m_isDatetime; }
        bool IsExactNumericType() const { return m_isExactNumeric; }
        bool IsIntegerType() const { return m_isInteger; }
        bool IsIntervalType() const { return m_isInterval; }
        bool IsLOBType() const { return m_isLOB; }
        bool IsTimeOrTimestampType() const { return m_isTimeOrTimestamp; }
        bool IsWideCharacterType() const { return m_isWideCharacter; }
        bool IsAnyCharacterType() const { return m_isCharacter || m_isWideCharacter; }
        bool IsCharacterOrBinaryType() const { return m_isBinary || m_isCharacter || m_isWideCharacter; }

        void SetTDWType(TDWType in_tdwType) { m_tdwType = in_tdwType; }
        void SetNumPrecRadix(quarn_int32 in_radix) { m_numPrecRadix = in_radix; }
        void SetOctetLength(quarn_uint32 in_octetLength) { m_octetLength = in_octetLength; }
        void SetEncoding(EncodingType in_encoding) { m_encoding = in_encoding; }

        void SetApproximateNumericType(bool in_flag) { m_isApproximateNumeric = in_flag; }
        void SetBinaryType(bool in_flag) { m_isBinary = in_flag; }
        void SetCharacterType(bool in_flag) { m_isCharacter = in_flag; }
        void SetDatetimeType(bool in_flag) { m_isDatetime = in_flag; }
        void SetExactNumericType(bool in_flag) { m_isExactNumeric = in_flag; }
        void SetIntegerType(bool in_flag) { m_isInteger = in_flag; }
        void SetIntervalType(bool in_flag) { m_isInterval = in_flag; }
        void SetLOBType(bool in_flag) { m_isLOB = in_flag; }
        void SetTimeOrTimestampType(bool in_flag) { m_isTimeOrTimestamp = in_flag; }
        void SetWideCharacterType(bool in_flag) { m_isWideCharacter = in_flag; }

        /// Sets all ten classification flags to false.
        void ClearTypeFlags();

    protected:
        TypeMetadata();
        TypeMetadata(const TypeMetadata& in_other) = default;
        TypeMetadata& operator=(const TypeMetadata& in_other) = default;

        TDWType m_tdwType;
        quarn_int32 m_numPrecRadix;
        quarn_uint32 m_octetLength;
        EncodingType m_encoding;

        bool m_isApproximateNumeric;
        bool m_isBinary;
        bool m_isCharacter;
        bool m_isDatetime;
        bool m_isExactNumeric;
        bool m_isInteger;
        bool m_isInterval;
        bool m_isLOB;
        bool m_isTimeOrTimestamp;
        bool m_isWideCharacter;
    };
}
}
