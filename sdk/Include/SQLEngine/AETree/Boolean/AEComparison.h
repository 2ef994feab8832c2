// AEComparison: the predicate of the six comparison operators. Both sides are
// value lists (a row value constructor may stand on either), and the node
// fixes, once, the type both first elements are compared in and their merged
// column description; the data engine's coercion handler may decide the type
// first. A comparison negates in place and recognises its mirror image.
#pragma once

#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRUtils.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEComparisonBase =
        AEBinaryExprT<AEBooleanExpr, AEValueList, AEValueList, Support::AutoPtr<AEValueList>, Support::AutoPtr<AEValueList>>;

    class AEComparison : public AEComparisonBase
    {
    public:
        /// Derives the compared type and description from the first element
        /// of each list; any failure leaves no node.
        AEComparison(DSIExtDataEngineContext* in_context, QRComparisonType in_compType,
                     Support::AutoPtr<AEValueList> in_leftOperand, Support::AutoPtr<AEValueList> in_rightOperand);

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEComparison* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_BX_COMPARISON; }
        quarn_wstring GetLogString() const override;

        /// Works out the compared type again over the operands' present
        /// types (a marker's bound type, after a binding).
        void UpdateMetadata(DSIExtDataEngineContext* in_context) override;

        /// In order for the same operator; crossed for the same comparison
        /// written with its sides swapped (a < b against b > a).
        quarn_uint32 GetChildPairings(const AENode* in_another) const override;

        bool IsPredicate() const override { return true; }
        AE_OVERRIDE_DOWNCAST(Comparison)

        QRComparisonType GetComparisonType() const { return m_compType; }
        DSIExtDataEngineContext* GetContext() const { return m_context; }

        /// Turns the operator into its opposite (= into <>, > into <=, ...);
        /// the compared type stays.
        void Negate();

        /// The operator that gives the opposite result.
        static QRComparisonType NegateComparisonType(QRComparisonType in_compType);

        /// The operator that gives the same result with the sides swapped.
        static QRComparisonType MirrorComparisonType(QRComparisonType in_compType);

    private:
        AEComparison(const AEComparison& in_other);

        void InitializeMetadata();

        DSIExtDataEngineContext* m_context;
        QRComparisonType m_compType;
    };
}
}
