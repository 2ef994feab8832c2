// AEComparison: typed comparison predicates.
#include "SQLEngine/AETree/Boolean/AEComparison.h"

#include "SQLEngine/AETree/Value/AEParameter.h"

#include <algorithm>
#include <limits>

#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// A column size as the coercion hooks take it: sizes beyond 32 bits stop at the largest.
    quarn_uint32 ComparisonHookSize(quarn_unsigned_native in_size)
    {
        // The limit is applied in the wider type before narrowing. Where the native size has 64
        // bits, 4294967296 becomes 4294967295 here, while a bare cast would wrap it to 0.
        return static_cast<quarn_uint32>(
            std::min<quarn_unsigned_native>(in_size, std::numeric_limits<quarn_uint32>::max()));
    }
}

    // Each operand list needs at least one value, because the metadata is derived from child 0 of
    // both sides before construction ends. The context is kept because later metadata updates use
    // it again.
    AEComparison::AEComparison(DSIExtDataEngineContext* in_context, QRComparisonType in_compType,
                               Support::AutoPtr<AEValueList> in_leftOperand, Support::AutoPtr<AEValueList> in_rightOperand)
        : AEComparisonBase(std::move(in_leftOperand), std::move(in_rightOperand)), m_context(in_context), m_compType(in_compType)
    {
        if (nullptr == in_context)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        InitializeMetadata();
    }

    // The operands are cloned and then given this node as their parent, so walking up from a
    // copied operand reaches the copy. The metadata is not derived again here.
    AEComparison::AEComparison(const AEComparison& in_other)
        : AEComparisonBase(in_other), m_context(in_other.m_context), m_compType(in_other.m_compType)
    {
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
    }

    // The type comes from the first source that applies: the other side's type when one side is a
    // marker bound to NULL, then the coercion handler, then the built-in rule. The column
    // description starts as a clone of the left one, and the handler adjusts it last, so it can
    // override the nullability and searchability set before.
    void AEComparison::InitializeMetadata()
    {
        AEValueExpr* left = GetLeftOperand()->GetChild(0)->GetAsValueExpr();
        AEValueExpr* right = GetRightOperand()->GetChild(0)->GetAsValueExpr();
        const Support::SqlTypeMetadata* leftType = left->GetMetadata();
        const Support::SqlTypeMetadata* rightType = right->GetMetadata();
        ICoercionHandler* handler = m_context->GetCustomBehaviorProvider()->GetCoercionHandler();
        Support::AutoPtr<Support::SqlTypeMetadata> type;
        const bool leftNull = AEParameter::IsMarkerBoundToNull(left);
        // True when exactly one side is a marker bound to NULL. If both are, neither offers a
        // better type, so they go to the handler like ordinary operands.
        if (leftNull != AEParameter::IsMarkerBoundToNull(right))
        {
            // A marker bound to NULL is compared in the other side's type,
            // whatever it was bound with, as the NULL keyword is compared
            // with anything: the comparison is unknown, not refused.
            type.Reset((leftNull ? rightType : leftType)->Clone());
        }
        else
        {
            type = handler->CoerceComparisonType(leftType, rightType, ComparisonHookSize(left->GetColumnSize()),
                                                 ComparisonHookSize(right->GetColumnSize()));
        }
        // A null result means that the handler left the choice open. A type cloned in the NULL
        // marker branch skips this.
        if (type.IsNull())
        {
            type = AEMetadataUtils::CoerceTypeMetadataForComparison(left, right);
        }
        const DSI::DSIColumnMetadata* leftColumn = left->GetColumnMetadata();
        const DSI::DSIColumnMetadata* rightColumn = right->GetColumnMetadata();
        Support::AutoPtr<DSI::DSIColumnMetadata> column(leftColumn->Clone());
        AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_COMPARISON, type->GetSqlType(), !type->IsUnsigned(), leftColumn,
                                                           rightColumn, column.Get());
        handler->CoerceComparisonColumnMetadata(leftColumn, rightColumn, column.Get());
        // Both results are stored only after the coercion steps, so an exception in one of them
        // leaves the node's former metadata in place.
        SetMetadata(type.Detach());
        SetColumnMetadata(column.Detach());
    }

    void AEComparison::UpdateMetadata(DSIExtDataEngineContext*)
    {
        // The old type is cloned because InitializeMetadata replaces the object held by the node,
        // and KeepSameDatetimeType needs the earlier type afterwards. The context argument is
        // ignored in favour of m_context.
        Support::AutoPtr<Support::SqlTypeMetadata> before(GetMetadata()->Clone());
        InitializeMetadata();
        AEMetadataUtils::KeepSameDatetimeType(std::move(before), this);
    }

    void AEComparison::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitComparison(this); }

    AEComparison* AEComparison::Clone() const { return new AEComparison(*this); }

    quarn_wstring AEComparison::GetLogString() const
    {
        return quarn_wstring(u"AEComparison: ") + QRGetStringForComparisonType(m_compType);
    }

    // The cast is unchecked, so in_another must be a comparison. The result is a set of bits: two
    // EQ nodes can pair in order and swapped, LT with GT only swapped, since a < b equals b > a,
    // and LT with LE gives 0.
    quarn_uint32 AEComparison::GetChildPairings(const AENode* in_another) const
    {
        const QRComparisonType theirs = static_cast<const AEComparison*>(in_another)->m_compType;
        return ((m_compType == theirs) ? AE_PAIR_IN_ORDER : 0U) |
               ((m_compType == MirrorComparisonType(theirs)) ? AE_PAIR_SWAPPED : 0U);
    }

    // Changes only the operator, leaving operands and metadata alone: a < b becomes a >= b. With a
    // NULL operand both forms are unknown, as NOT of unknown is.
    void AEComparison::Negate() { m_compType = NegateComparisonType(m_compType); }

    QRComparisonType AEComparison::NegateComparisonType(QRComparisonType in_compType)
    {
        switch (in_compType)
        {
            case QR_COMP_EQ: return QR_COMP_NE;
            case QR_COMP_NE: return QR_COMP_EQ;
            case QR_COMP_GT: return QR_COMP_LE;
            case QR_COMP_GE: return QR_COMP_LT;
            case QR_COMP_LT: return QR_COMP_GE;
            case QR_COMP_LE: return QR_COMP_GT;
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Gives the operator that keeps the result when the operands trade places: 3 < 5 holds as 5 >
    // 3. This differs from negation, where LT turns into GE.
    QRComparisonType AEComparison::MirrorComparisonType(QRComparisonType in_compType)
    {
        switch (in_compType)
        {
            case QR_COMP_EQ: return QR_COMP_EQ;
            case QR_COMP_NE: return QR_COMP_NE;
            case QR_COMP_GT: return QR_COMP_LT;
            case QR_COMP_GE: return QR_COMP_LE;
            case QR_COMP_LT: return QR_COMP_GT;
            case QR_COMP_LE: return QR_COMP_GE;
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }
}
}
