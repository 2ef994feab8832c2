// What an operator being materialized hands down to the materialization of
// its operands: the filters it would like applied early, the sort order it
// would like to receive, and a channel back up for the outer relations the
// operand depends on.
#pragma once

#include <set>
#include <vector>

#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/ETree/ETPushDownFilter.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEBooleanExpr;
    class AERelationalExpr;

    using ETSortSpecs = std::vector<AESortSpec>;

    /// A requested sort order and the order a node below promised.
    class IPushDownSort
    {
    public:
        virtual ~IPushDownSort() = default;
        virtual bool AcceptsLeadingKeyMatch() const = 0;
        virtual bool GetFirstOption() const = 0;

        /// Null until a node below accepted the order.
        virtual const ETSortSpecs* GetPushedDownSort() const = 0;
        virtual const ETSortSpecs& GetSortSpecs() const = 0;
        virtual bool GetRowLimit(quarn_uint64& out_limit) const = 0;
        virtual void SetPushedDownSort(const ETSortSpecs& in_offered) = 0;
        virtual bool IsSortSatisfied() const = 0;
    };

    class IPushDownContainer
    {
    public:
        virtual ~IPushDownContainer() = default;

        /// A null relation throws the invalid-argument error.
        virtual void AddSubtreeDependency(AERelationalExpr* in_relation) = 0;
        virtual const std::vector<ETPushDownFilter*>& GetFilters() const = 0;
        virtual IPushDownSort* GetSort() const = 0;
        virtual const std::set<AERelationalExpr*>& GetSubtreeDependencies() const = 0;

        template <typename Iterator>
        void AddSubtreeDependencies(Iterator in_begin, Iterator in_end)
        {
            for (Iterator curr = in_begin; curr != in_end; ++curr)
            {
                QUARN_ASSERT(*curr);
                AddSubtreeDependency(*curr);
            }
        }
    };
}
}
