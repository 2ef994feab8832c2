// PreConvertedPushedParameterData: values supplied at execution time that the
// data store cannot take as a stream, converted when they arrive and kept,
// one after another in parameter-set order, until the input iterator reads
// them back while the data store executes.  Each value is a flag byte (a
// value, null or the parameter's default) followed, for a value, by its
// 32-bit length when the parameter's values vary in length, and its bytes.
#pragma once

#include <optional>
#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace ODBC
{
    class PreConvertedPushedParameterData
    {
    public:
        struct Context
        {
            static constexpr quarn_uint8 NON_NULL_VALUE = 0;
            static constexpr quarn_uint8 NULL_VALUE = 1;
            static constexpr quarn_uint8 DEFAULT_VALUE = 2;

            std::vector<quarn_uint8> Data;
            size_t ReadIndex = 0;
            size_t LastAddedValueIndex = 0;
            /// 0: values of varying length, each carrying its length; empty
            /// until the first value of a fixed-length parameter fixes it.
            std::optional<quarn_uint32> Length;
        };

        explicit PreConvertedPushedParameterData(quarn_uint16 in_parameterCount);

        /// Makes a context for the 1-based parameter; in_variableLength for
        /// character and binary SQL types.
        void AddContext(quarn_uint16 in_parameter, bool in_variableLength);
        bool HasContext(quarn_uint16 in_parameter) const;

        /// Null in_data: the parameter's default.
        void AddConvertedValue(quarn_uint16 in_parameter, const Support::SqlData* in_data);
        /// Appends a further piece to the value added last (varying lengths only).
        void AppendDataToPreviouslyAddedConvertedValue(quarn_uint16 in_parameter, const Support::SqlData& in_data);
        /// False for a default (the value untouched); otherwise the value,
        /// null or not, is written into io_data.
        bool GetNextConvertedValue(quarn_uint16 in_parameter, Support::SqlData& io_data);
        void SkipNextConvertedValue(quarn_uint16 in_parameter);

    private:
        Context& ContextOf(quarn_uint16 in_parameter);

        std::vector<std::optional<Context>> m_contexts;
    };
}
}
