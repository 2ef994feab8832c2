// ETScreeningPredicate: the part of a WHERE condition that an index seek
// cannot decide by itself, tested on every index row before the row's
// bookmark is delivered. It listens to the outer relations its condition
// reads, so that its owner knows when a rescan may give other rows.
#pragma once

#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETScreeningPredicate final : public ETCacheInvalidationListener
    {
    public:
        /// A null condition is the invalid-argument error.
        explicit ETScreeningPredicate(Support::AutoPtr<ETBooleanExpr> in_predicate);
        ~ETScreeningPredicate() override;

        ETBooleanExpr* GetBooleanExpr() const;

        /// True exactly when the condition is TRUE on the current row.
        bool Evaluate();

    private:
        Support::AutoPtr<ETBooleanExpr> m_predicate;
    };
}
}
