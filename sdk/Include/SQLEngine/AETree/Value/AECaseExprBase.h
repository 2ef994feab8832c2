// AECaseExprBase: what both CASE forms share: the owned list of WHEN clauses,
// the optional ELSE result, the data engine's coercion handler, and the
// result type, which the THEN and ELSE results give under the UNION rules
// once the NULL keywords among them are set aside.
#pragma once

#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    class ICoercionHandler;

    class AECaseExprBase : public AEValueExpr
    {
    public:
        ~AECaseExprBase() override;

        AEValueList* GetWhenClauseList() const { return m_whenClauseList.Get(); }

        bool HasElseClause() const { return !m_elseClause.IsNull(); }

        /// "GetElseClause" when there is none.
        AEValueExpr* GetElseClause() const;

        /// Only while there is none; the result type is derived again (an
        /// alias the node was given stays).
        void SetElseClause(Support::SharedPtr<AEValueExpr> in_elseClause);

        /// Hands the ELSE result out; its parent link and the node's type stay.
        Support::SharedPtr<AEValueExpr> TakeElseClause();

        ICoercionHandler* GetCoercionHandler() const { return m_coercionHandler; }

    protected:
        AECaseExprBase(Support::AutoPtr<AEValueList> in_whenClauseList, Support::SharedPtr<AEValueExpr> in_elseClause,
                       ICoercionHandler* in_coercionHandler);

        /// A fresh value base, the handler, and deep copies of the WHEN list
        /// and the ELSE result parented to the copy; the subclass derives.
        AECaseExprBase(const AECaseExprBase& in_other);

        /// Derives everything the node's type depends on.
        virtual void InitializeMetadata() = 0;

        /// The result type and description from the branches.
        void DeriveResultType();

        /// InitializeMetadata, keeping the name, label and unnamed flag of an
        /// alias the node has been given.
        void ReinitializeKeepingAlias();

        /// Takes over the alias of in_other's description.
        void CopyAlias(const AECaseExprBase& in_other);

        Support::AutoPtr<AEValueList> m_whenClauseList;
        Support::SharedPtr<AEValueExpr> m_elseClause;
        ICoercionHandler* m_coercionHandler;
    };
}
}
