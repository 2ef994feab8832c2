// SqlData: one SQL typed value. So far only what the wide string reads of it:
// the null flag, the buffer, its byte length and the type metadata.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;

    class SqlData
    {
    public:
        virtual ~SqlData() {}

        virtual bool IsNull() const = 0;
        virtual const void* GetBuffer() const = 0;
        virtual quarn_int32 GetLength() const = 0;
        virtual SqlTypeMetadata* GetMetadata() const = 0;
    };
}
}
