// AEValueSubQuery: a scalar sub-query. Its value is the first column of its
// query's one row; its type is that column's.
#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEValueSubQueryBase = AEUnaryExprT<AEValueExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;

    class AEValueSubQuery : public AEValueSubQueryBase
    {
    public:
        /// The query is required and has at least one column; what it may
        /// keep between runs is marked at once.
        AEValueSubQuery(Support::AutoPtr<AERelationalExpr> in_operand, bool in_isCorrelated);

        ~AEValueSubQuery() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEValueSubQuery* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_VX_SUBQUERY; }
        quarn_wstring GetLogString() const override;

        bool IsCorrelated() const { return m_isCorrelated; }

        /// Takes the type of the query's first column again.
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

    private:
        AEValueSubQuery(const AEValueSubQuery& in_other);

        void TakeFirstColumnsType();

        bool m_isCorrelated;
    };
}
}
