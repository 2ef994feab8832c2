// The encodings of a connection's SQL-to-C text, read from its properties.
#include "DSI/Client/DSISqlToCEncodings.h"

#include "DSI/Core/DSIConnProperties.h"
#include "Support/AttributeData.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    quarn_int64 ReadIntegerConnectionProperty(IConnection* in_connection, quarn_int32 in_key, quarn_int64 in_default)
    {
        const DSIPropertyValue value = in_connection->GetProperty(in_key);
        if (!value)
        {
            return in_default;
        }
        switch (value->GetAttributeType())
        {
            case Support::ATTR_INT16:
                return value->GetInt16Value();
            case Support::ATTR_UINT16:
                return value->GetUInt16Value();
            case Support::ATTR_INT32:
                return value->GetInt32Value();
            case Support::ATTR_UINT32:
                return value->GetUInt32Value();
            case Support::ATTR_INT_NATIVE:
                return value->GetIntNativeValue();
            case Support::ATTR_UINT_NATIVE:
                return static_cast<quarn_int64>(value->GetUIntNativeValue());
            default:
                return in_default;
        }
    }

    Support::EncodingType ReadEncodingConnectionProperty(IConnection* in_connection, quarn_int32 in_key,
                                                         Support::EncodingType in_default)
    {
        const quarn_int64 value = ReadIntegerConnectionProperty(in_connection, in_key, in_default);
        return ((value < 0) || (value > Support::ENC_MAX)) ? in_default : static_cast<Support::EncodingType>(value);
    }

    Support::EncodingType GetSqlToCTextEncoding(IConnection* in_connection, Support::TDWType in_cType)
    {
        if (Support::TDW_C_WCHAR == in_cType)
        {
            return Support::quarn_wstring::GetDriverManagerEncoding();
        }
        return ReadEncodingConnectionProperty(in_connection, DSI_CONN_APP_CHAR_ENCODING,
                                              Support::quarn_wstring::GetAppCharEncoding());
    }

    std::optional<Support::EncodingType> GetCharToBinaryEncoding(IConnection* in_connection,
                                                                 const Support::SqlTypeMetadata& in_source)
    {
        const bool isChar = in_source.IsCharacterType();
        const bool isWide = in_source.IsWideCharacterType();
        if ((!isChar && !isWide) ||
            (1 != ReadIntegerConnectionProperty(in_connection, DSI_CONN_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION,
                                                0)))
        {
            return std::nullopt;
        }
        const Support::EncodingType sourceEncoding = in_source.GetEncoding();
        if (isChar)
        {
            const Support::EncodingType narrow =
                ReadEncodingConnectionProperty(in_connection, DSI_CONN_STRING_DATA_ENCODING, sourceEncoding);
            if (sourceEncoding != narrow)
            {
                return narrow;
            }
        }
        else
        {
            const Support::EncodingType wide =
                ReadEncodingConnectionProperty(in_connection, DSI_CONN_WIDE_STRING_DATA_ENCODING, sourceEncoding);
            if (sourceEncoding != wide)
            {
                return wide;
            }
        }
        return std::nullopt;
    }
}
}
