// AESetClause: one assignment of a SET list.
#include "SQLEngine/AETree/Statement/AESetClause.h"

#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <set>
#include <string>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Models one column = value assignment and adjusts a numeric literal to suit the column it
        // is assigned to. The adjustment happens once, at construction; copies clone both operands
        // and keep whatever type the literal then has. Other values, and literals outside the
        // numeric types, are left as they are.
        bool IsNumericSqlType(Support::SqlDataTypeUtilities* in_types, quarn_int16 in_type)
        {
            return in_types->IsIntegerType(in_type) || in_types->IsApproximateNumericType(in_type) ||
                   in_types->IsExactNumericType(in_type);
        }
    }

    AESetClause::AESetClause(Support::SharedPtr<AEColumn> in_column, Support::SharedPtr<AEValueExpr> in_value)
        : AESetClauseBase(std::move(in_column), std::move(in_value))
    {
        RetypeLiteralForColumn(GetRightOperand(), GetLeftOperand()->GetMetadata());
    }

    // The shared-object base is default-constructed, not copied, so the new clause takes over none
    // of the source's sharing state.
    AESetClause::AESetClause(const AESetClause& in_other) : AESetClauseBase(in_other), Support::UnsafeSharedObject()
    {
        m_leftOperand = Support::SharedPtr<AEColumn>(in_other.GetLeftOperand()->Clone());
        m_rightOperand = Support::SharedPtr<AEValueExpr>(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
    }

    void AESetClause::RetypeLiteralForColumn(AEValueExpr* in_value, Support::SqlTypeMetadata* in_columnType)
    {
        if ((nullptr == in_value) || (AE_NT_VX_LITERAL != in_value->GetNodeType()))
        {
            return;
        }
        AELiteral* literal = in_value->GetAsLiteral();
        Support::SqlTypeMetadata* literalType = literal->GetMetadata();
        QUARN_ASSERT(in_columnType && literalType);
        const quarn_int16 columnCode = in_columnType->GetSqlType();
        const quarn_int16 literalCode = literalType->GetSqlType();
        Support::SqlDataTypeUtilities* types = Support::GetProcessSqlDataTypeUtilities();
        // Both sides must be numeric and differ in type. A character literal for an INTEGER
        // column, or a numeric literal for a VARCHAR column, keeps its type.
        if ((columnCode == literalCode) || !IsNumericSqlType(types, columnCode) || !IsNumericSqlType(types, literalCode))
        {
            return;
        }
        // An exact numeric column imposes its own type: an INTEGER literal assigned to a DECIMAL
        // column becomes DECIMAL. For other numeric columns the lookup table picks a type from the
        // pair, so the result need not be the column's type.
        literal->UpdateSqlType(types->IsExactNumericType(columnCode)
                                   ? columnCode
                                   : AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, in_columnType, literalType));
    }

    void AESetClause::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitSetClause(this); }

    AESetClause* AESetClause::Clone() const { return new AESetClause(*this); }

    quarn_wstring AESetClause::GetLogString() const { return quarn_wstring(u"AESetClause"); }
}
}
