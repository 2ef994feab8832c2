// TypeMetadata: the base of the SQL-side and C-side type descriptions.
#include "Support/TypedDataWrapper/TypeMetadata.h"

#include "Support/Exceptions/SupportException.h"

namespace Quarn
{
namespace Support
{
    // No category flag starts set and the encoding is ENC_INVALID, so a fresh object does not
    // report itself as character data even though its type is TDW_C_CHAR.
    TypeMetadata::TypeMetadata() :
        m_tdwType(TDW_C_CHAR),
        m_numPrecRadix(0),
        m_octetLength(0),
        m_encoding(ENC_INVALID),
        m_isApproximateNumeric(false),
        m_isBinary(false),
        m_isCharacter(false),
        m_isDatetime(false),
        m_isExactNumeric(false),
        m_isInteger(false),
        m_isInterval(false),
        m_isLOB(false),
        m_isTimeOrTimestamp(false),
        m_isWideCharacter(false)
    {
    }

    TypeMetadata::~TypeMetadata() = default;

    void TypeMetadata::SetField(quarn_int32, const quarn_wstring&)
    {
        // The base has no numbered fields, so reading or writing one is an error for a derived
        // type that overrides neither accessor.
        QUARN_THROW_INVALID_OPERATION("TypeMetadata::SetField");
    }

    quarn_wstring TypeMetadata::GetField(quarn_int32) const
    {
        QUARN_THROW_INVALID_OPERATION("TypeMetadata::GetField");
    }

    const TypeMetadataFieldMap& TypeMetadata::GetFieldMap() const
    {
        // A function-local static outlives the call, so the returned reference stays valid; every
        // object using this version shares the one map.
        static const TypeMetadataFieldMap s_emptyFieldMap;
        return s_emptyFieldMap;
    }

    void TypeMetadata::ClearTypeFlags()
    {
        // Just the category flags are reset; type, encoding, radix and octet length keep their
        // values.
        m_isApproximateNumeric = false;
        m_isBinary = false;
        m_isCharacter = false;
        m_isDatetime = false;
        m_isExactNumeric = false;
        m_isInteger = false;
        m_isInterval = false;
        m_isLOB = false;
        m_isTimeOrTimestamp = false;
        m_isWideCharacter = false;
    }
}
}
