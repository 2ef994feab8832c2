// AESetOperationBuilder: UNION, EXCEPT and INTERSECT (with or without ALL)
// over two queries whose select lists agree in width and types.
// AETableConstructorListBuilder: VALUES (...), (...) used as a query, one
// table constructor per row chained left-deep with UNION ALL.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

#include <utility>

namespace Quarn
{
namespace SQLEngine
{
    class AESetOperationBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// in_newScope is what the first operand's builder receives; the
        /// second operand always gets a scope of its own.
        AESetOperationBuilder(Support::SharedPtr<AEQueryScope> in_queryScope, bool in_newScope)
            : AEBuilderBaseT(std::move(in_queryScope)), m_newScope(in_newScope)
        {
        }

        /// Whether either operand refers to columns of enclosing scopes.
        bool HasOuterReferences() const { return m_hasOuterReferences; }

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        bool m_newScope;
        bool m_hasOuterReferences = false;
    };

    class AETableConstructorListBuilder : public AEBuilderBaseT<AERelationalExpr, Support::AutoPtr<AERelationalExpr>>
    {
    public:
        /// "InvalidArgument" for a null scope.
        explicit AETableConstructorListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;
    };
}
}
