// IPassdownInfo: what a data engine tells the filter placement about the
// filters and joins it can take over. The base answers true to both, and an
// object of it is the default a data engine without its own answers uses.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class AERelationalExpr;

    class IPassdownInfo
    {
    public:
        virtual ~IPassdownInfo() = default;

        /// Whether the data engine can take over the join or cross join.
        virtual bool CanPassdownJoin(AERelationalExpr* /* in_join */) { return true; }

        /// Whether the data engine can take over the filter.
        virtual bool CanPassdownFilter(AEBooleanExpr* /* in_filter */) { return true; }
    };
}
}
