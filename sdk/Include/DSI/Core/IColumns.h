// IColumns: the column list of a result, by position.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace DSI
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    class DSIColumn;

    /// The most columns a result may have: ODBC counts them in an SQLSMALLINT
    /// (SQLNumResultCols, SQLDescribeCol), so a wider result is refused when
    /// it is described rather than counted negative.
    constexpr quarn_uint16 DSI_MAX_RESULT_COLUMNS = 32767;

    class IColumns
    {
    public:
        virtual ~IColumns() = default;

        /// The column at a position from 0, still owned by the list's owner;
        /// BadColumnException "InvalidColumnNum" past the end.
        virtual DSIColumn* GetColumn(quarn_uint16 in_column) = 0;
        virtual quarn_uint16 GetColumnCount() = 0;
        virtual void LogColumns(Support::ILogger* in_log) = 0;
    };
}
}
