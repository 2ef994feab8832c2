// ETCacheInvalidationListener: the flag through which a relational node or a
// parameter tells a node that keeps something computed from them (a compiled
// LIKE pattern, a sorted copy of rows, an index seek value) that a value it
// depends on changed, and the walk of an algebraic expression that finds
// what those dependencies are.
#pragma once

#include <set>

#include "SQLEngine/Core/ICacheInvalidationListener.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENode;
    class AEParameter;
    class AERelationalExpr;
    class AEStatement;

    class ETCacheInvalidationListener : public ICacheInvalidationListener
    {
    public:
        virtual ~ETCacheInvalidationListener() = default;

        /// A listener starts valid; an owner that must compute before its
        /// first use sets it invalid at construction.
        void SetInvalid(bool in_invalid) final { m_isInvalid = in_invalid; }
        bool IsInvalid() const { return m_isInvalid; }

        /// Registers this listener with the execution node of every relation
        /// whose columns the expression reads (except in_excluded, which may
        /// be null) and with the data of every dynamic parameter it reads,
        /// found through in_statement (with a null statement parameters are
        /// not followed). A relation not yet materialized raises the logic
        /// error: a change that could not be followed would leave a stale value.
        void RegisterDependencies(AENode* in_expression, AERelationalExpr* in_excluded, AEStatement* in_statement);

        /// Registers this listener with the execution node of each relation;
        /// one not yet materialized raises the logic error.
        void RegisterDependencies(const std::set<AERelationalExpr*>& in_relations);

        /// The same walk as RegisterDependencies, collecting the algebraic
        /// relations and parameters themselves; nothing is registered.
        static void ExtractDependencies(AENode* in_expression, AERelationalExpr* in_excluded,
                                        std::set<AERelationalExpr*>& out_relations,
                                        std::set<AEParameter*>& out_parameters);

    private:
        bool m_isInvalid = false;
    };
}
}
