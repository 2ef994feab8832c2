// SqlTypeMetadata: the SQL-side description of a value's type. So far only
// what the wide string reads of it: whether it is a character type, and the
// encoding of its character data.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata
    {
    public:
        virtual ~SqlTypeMetadata() {}

        virtual bool IsAnyCharacterType() const = 0;
        virtual EncodingType GetEncoding() const = 0;
    };
}
}
