// AEBooleanExpr: descriptions, the pushed-down mark and the failing downcasts
// of the boolean family; AEBinaryBooleanExpr's deep copy.
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps what boolean nodes have in common: owned type and column metadata, a pushed-down flag
    // and a pointer to the materialized expression. Copying clones whichever metadata is present,
    // so the two nodes can change theirs independently, and carries the flag over, while the
    // materialized expression is not taken from the source. Binary conditions add their operands
    // in their own copy constructor.
    AEBooleanExpr::AEBooleanExpr(const AEBooleanExpr& in_other)
        : AENode(in_other),
          m_typeMetadata(in_other.m_typeMetadata.Get() ? in_other.m_typeMetadata->Clone() : nullptr),
          m_colMetadata(in_other.m_colMetadata.Get() ? in_other.m_colMetadata->Clone() : nullptr),
          m_isPushedDown(in_other.m_isPushedDown)
    {
    }

    AEBooleanExpr::~AEBooleanExpr() = default;

    void AEBooleanExpr::SetMetadata(Support::SqlTypeMetadata* in_metadata)
    {
        // The node takes ownership of the new object. Passing the pointer it already holds does
        // nothing, so the owner is never reset with its own object.
        if (in_metadata != m_typeMetadata.Get())
        {
            m_typeMetadata.Reset(in_metadata);
        }
    }

    void AEBooleanExpr::SetColumnMetadata(DSI::DSIColumnMetadata* in_metadata)
    {
        if (in_metadata != m_colMetadata.Get())
        {
            m_colMetadata.Reset(in_metadata);
        }
    }

    void AEBooleanExpr::SetMaterializedExpr(ETBooleanExpr* in_expr)
    {
        // Null is refused, so this setter cannot be used to clear an expression once it is set.
        if (nullptr == in_expr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_materializedExpr = in_expr;
    }

    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, BinaryBooleanExpr)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, And)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, BooleanTrue)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, Comparison)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, ExistsPredicate)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, InPredicate)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, LikePredicate)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, Not)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, NullPredicate)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, Or)
    AE_DEFINE_FAILING_DOWNCAST(AEBooleanExpr, QuantifiedComparison)

    AEBinaryBooleanExpr::AEBinaryBooleanExpr(const AEBinaryBooleanExpr& in_other) : AEBinaryBooleanExprBase(in_other)
    {
        // When an operandless copy was requested, the operands of in_other are not copied here,
        // which spares cloning the whole subtree.
        if (!TakeOperandlessCopyRequest())
        {
            CopyOperandsOf(in_other);
        }
    }
}
}
