// COResultSetBase: what the driver's tables and its COUNT result share: the
// engine's simple table base and whether the object is an aggregation
// result, which takes no further filter.
#pragma once

#include "SQLEngine/Core/DSIExtSimpleResultSet.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COResultSetBase : public SQLEngine::DSIExtSimpleResultSet
    {
    public:
        bool IsAggregationResult() const { return m_isAggregationResult; }

    protected:
        explicit COResultSetBase(bool in_isAggregationResult) : m_isAggregationResult(in_isAggregationResult) {}
        ~COResultSetBase() override = default;

    private:
        bool m_isAggregationResult;
    };
}
}
