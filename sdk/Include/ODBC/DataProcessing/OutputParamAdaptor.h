// OutputParamAdaptor: hands out an output parameter's value, already in
// memory, as one chunk.
#pragma once

#include "ODBC/DataProcessing/OutputDataAdaptor.h"

namespace Quarn
{
namespace ODBC
{
    class OutputParamAdaptor : public OutputDataAdaptor
    {
    public:
        /// The value is not owned.
        OutputParamAdaptor(Support::SqlData* in_value, quarn_uint16 in_parameter);

        /// The whole value on the first call after a restart; a second call
        /// is "NoMoreDataToGet".
        Support::SqlData* GetData(quarn_uint64 in_offset, quarn_int32 in_maxSize) override;

        void ResetSqlData(Support::SqlData* in_value) override;
    };
}
}
