// The encodings a connection's SQL-to-C conversions write text in, read from
// its properties in one place, so that the value-at-a-time strategies and
// the column-at-a-time converters agree on them.
#pragma once

#include "DSI/Core/IConnection.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <optional>

namespace Quarn
{
namespace DSI
{
    /// An integer connection property of any integer width; in_default when
    /// the connection does not hold it or holds no integer.
    quarn_int64 ReadIntegerConnectionProperty(IConnection* in_connection, quarn_int32 in_key, quarn_int64 in_default);

    /// An encoding connection property; in_default when it is missing or not
    /// an encoding id.
    Support::EncodingType ReadEncodingConnectionProperty(IConnection* in_connection, quarn_int32 in_key,
                                                         Support::EncodingType in_default);

    /// The encoding of text written into a character C type: the driver
    /// manager's for C WCHAR; for C CHAR the connection's application
    /// character encoding, else the application's.
    Support::EncodingType GetSqlToCTextEncoding(IConnection* in_connection, Support::TDWType in_cType);

    /// The encoding a character source is transcoded into for C BINARY: the
    /// connection's string-data encoding (wide string-data for a wide source)
    /// when the default encoding for binary conversion is on and it differs
    /// from the source's; none when the bytes are copied as they are.
    std::optional<Support::EncodingType> GetCharToBinaryEncoding(IConnection* in_connection,
                                                                 const Support::SqlTypeMetadata& in_source);
}
}
