// AEQuantifiedComparison: a comparison against the rows of a sub-query with
// a quantifier (x = ANY (SELECT ...), x > ALL (SELECT ...)). The type in which
// the two sides compare is fixed when the node is made.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRUtils.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEQuantifiedComparisonBase = AEBinaryExprT<AEBooleanExpr, AEValueList, AERelationalExpr,
                                                     Support::AutoPtr<AEValueList>, Support::AutoPtr<AERelationalExpr>>;

    class AEQuantifiedComparison : public AEQuantifiedComparisonBase
    {
    public:
        /// Both operands are required; the right one is the sub-query. The
        /// coercion's errors leave no node.
        AEQuantifiedComparison(DSIExtDataEngineContext* in_context, QRComparisonType in_compType,
                               QRQuantifier in_quantifier, Support::AutoPtr<AEValueList> in_leftOperand,
                               Support::AutoPtr<AERelationalExpr> in_rightOperand);

        ~AEQuantifiedComparison() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// The coerced types are copied, not derived again; the copy keeps no
        /// data-engine context.
        AEQuantifiedComparison* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_QUANTIFIEDCOMPARISON; }
        quarn_wstring GetLogString() const override;

        /// Works out the compared type again over the operands' present types.
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

        bool IsPredicate() const override { return true; }
        AE_OVERRIDE_DOWNCAST(QuantifiedComparison)

        QRComparisonType GetComparisonType() const { return m_compType; }
        QRQuantifier GetQuantifier() const { return m_quantifier; }

    private:
        AEQuantifiedComparison(const AEQuantifiedComparison& in_other);

        void InitializeMetadata(DSIExtDataEngineContext* in_context);

        QRComparisonType m_compType;
        QRQuantifier m_quantifier;
    };
}
}
