// IColumn: the column interface shared by result columns of data sources and
// the engine's value expressions.  This share declares the operations the
// column lists use; the column metadata operations come with the columns.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace DSI
{
    using Support::quarn_wstring;

    class IColumn
    {
    public:
        virtual ~IColumn() = default;

        virtual void GetName(quarn_wstring& out_name) = 0;

        /// Writes the column's description to the log.
        virtual void LogColumn(Support::ILogger* in_log) = 0;
    };
}
}
