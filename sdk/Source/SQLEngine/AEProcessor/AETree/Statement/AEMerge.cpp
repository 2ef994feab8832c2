// AEMerge: the MERGE statement with its construction-time checks.
#include "SQLEngine/AETree/Statement/AEMerge.h"

#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtSupportedConversions.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <set>
#include <string>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    // Builds and checks a MERGE node: a target, a source, a condition, SET clauses for the update,
    // and a column list with values for the insert. Each of the three lists may be empty, but SET
    // clauses or values must be there. Construction runs one pass that checks counts and names,
    // then fits each insert value to its column, and Validate repeats it only while m_isValidated
    // is unset. The base class holds five operands; the column list is kept here and slotted in
    // before the values when children are numbered.
    AEMerge::AEMerge(Support::AutoPtr<AETable> in_target, Support::AutoPtr<AERelationalExpr> in_source,
                     Support::AutoPtr<AEBooleanExpr> in_condition, Support::AutoPtr<AESetClauseList> in_setClauses,
                     Support::AutoPtr<AEValueList> in_insertColumns, Support::AutoPtr<AEValueList> in_insertValues,
                     DSIExtSupportedConversions* in_conversions)
        : AEMergeBase(std::move(in_target), std::move(in_source), std::move(in_condition), std::move(in_setClauses),
                      std::move(in_insertValues)),
          m_insertColumns(std::move(in_insertColumns)), m_conversions(in_conversions)
    {
        // An empty list is allowed, a null one is not: the methods below read its child count
        // directly.
        if (m_insertColumns.IsNull() || (nullptr == m_conversions))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_insertColumns->SetParent(this);
        UpdateMetadataAndValidate();
        m_isValidated = true;
    }

    // Clones the five operands and the column list one by one, so each statement owns its own
    // trees; the conversions object is shared. An operand added to the base class needs its own
    // line here.
    AEMerge::AEMerge(const AEMerge& in_other)
        : AEMergeBase(in_other), m_insertColumns(in_other.m_insertColumns->Clone()), m_conversions(in_other.m_conversions),
          m_isValidated(in_other.m_isValidated)
    {
        m_flags[0] = in_other.m_flags[0];
        m_flags[1] = in_other.m_flags[1];
        SetFirstOperand(Support::AutoPtr<AETable>(in_other.GetFirstOperand()->Clone()));
        SetSecondOperand(Support::AutoPtr<AERelationalExpr>(in_other.GetSecondOperand()->Clone()));
        SetThirdOperand(Support::AutoPtr<AEBooleanExpr>(in_other.GetThirdOperand()->Clone()));
        SetFourthOperand(Support::AutoPtr<AESetClauseList>(in_other.GetFourthOperand()->Clone()));
        SetFifthOperand(Support::AutoPtr<AEValueList>(in_other.GetFifthOperand()->Clone()));
        m_insertColumns->SetParent(this);
    }

    AEMerge::~AEMerge()
    {
        m_insertColumns.Reset(nullptr);
    }

    void AEMerge::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitMerge(this); }

    AEMerge* AEMerge::Clone() const
    {
        // If the validator throws, the AutoPtr deletes the copy; otherwise Detach passes it to the
        // caller.
        Support::AutoPtr<AEMerge> copy(new AEMerge(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        return copy.Detach();
    }

    quarn_wstring AEMerge::GetLogString() const { return quarn_wstring(u"AEMerge"); }

    // No statement kind is reported: callers get the empty info.
    const DSI::ExecutedSQLInfo& AEMerge::GetExecutedSQLInfo() const { return DSI::ExecutedSQLInfo::GetEmpty(); }

    quarn_uint32 AEMerge::GetChildCount() const { return (0 < m_insertColumns->GetChildCount()) ? 6 : 5; }

    const AENode* AEMerge::GetChild(quarn_uint32 in_index) const { return const_cast<AEMerge*>(this)->GetChild(in_index); }

    // Indexes 0 to 3 are the base class's first four operands. With a column list, 4 is the list
    // and 5 the values; without one, 4 is the values and 5 throws. The values are thus the last
    // child in both cases.
    AENode* AEMerge::GetChild(quarn_uint32 in_index)
    {
        if (in_index < 4)
        {
            return AEMergeBase::GetChild(in_index);
        }
        const bool hasColumns = (6 == GetChildCount());
        if (4 == in_index)
        {
            return hasColumns ? static_cast<AENode*>(m_insertColumns.Get()) : GetFifthOperand();
        }
        if ((5 == in_index) && hasColumns)
        {
            return GetFifthOperand();
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    void AEMerge::Validate()
    {
        if (!m_isValidated)
        {
            UpdateMetadataAndValidate();
        }
        m_isValidated = true;
    }

    void AEMerge::ValidateNumberColumns()
    {
        AEValueList* values = GetInsertValues();
        // No values means no insert branch, so there is nothing to count and the column names are
        // not looked at either.
        if (0 == values->GetChildCount())
        {
            return;
        }
        const quarn_uint32 numInsertValues = values->GetChildCount();
        const quarn_uint32 numInsertList = m_insertColumns->GetChildCount();
        // A list that names more columns than the table has names one twice,
        // which the check of the names below reports.
        const quarn_uint32 expected = (0 != numInsertList) ? numInsertList : GetTarget()->GetColumnCount();
        if (numInsertValues != expected)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_NUM_INSERT_VALUES,
                                         Support::LocalizableStringVecBuilder(2)
                                             .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(numInsertValues))
                                             .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(expected))
                                             .GetParameters()));
        }
        // From the last column to the first: the later of two equal names is
        // the one that is reported.
        std::set<std::u16string> names;
        // The unsigned index counts from the size down to 1 and reads entry i - 1, so it does not
        // wrap, and an empty list gives no pass. For (a, a, b, b) the last b goes in, the b before
        // it is refused and reported, and the a entries are not reached.
        for (quarn_uint32 i = numInsertList; 0 < i; --i)
        {
            quarn_wstring name;
            m_insertColumns->GetChild(i - 1)->GetAsValueExpr()->GetName(name);
            if (!names.insert(name.GetAsPlatformWString()).second)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_DUPLICATE_INSERT_COLUMN,
                                             Support::LocalizableStringVecBuilder(1).AddParameter(name).GetParameters()));
            }
        }
    }

    void AEMerge::UpdateMetadataAndValidate()
    {
        // Has to run first: once the counts agree, the loop over the columns can index the values
        // by the same i.
        ValidateNumberColumns();
        AEValueList* values = GetInsertValues();
        // A MERGE that would neither update nor insert is refused.
        if ((0 == GetSetClauses()->GetChildCount()) && (0 == values->GetChildCount()))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_NO_MERGE_OPERATION_SPECIFIED));
        }
        // Only SET clauses are present, and they are not checked here.
        if (0 == values->GetChildCount())
        {
            return;
        }
        const bool hasColumns = (0 < m_insertColumns->GetChildCount());
        const quarn_uint32 count = hasColumns ? m_insertColumns->GetChildCount() : GetTarget()->GetColumnCount();
        std::vector<Support::SqlTypeMetadata*> columnTypes;
        columnTypes.reserve(count);
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            // The cast gives both branches the common type that the conditional operator needs; a
            // listed column and a table column are then read alike.
            DSI::IColumn* column =
                hasColumns ? static_cast<DSI::IColumn*>(m_insertColumns->GetChild(i)->GetAsValueExpr()->GetAsColumn())
                           : GetTarget()->GetColumn(static_cast<quarn_uint16>(i));
            QUARN_ASSERT(column);
            columnTypes.push_back(column->GetMetadata());
        }
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            Support::SqlTypeMetadata* columnType = columnTypes[i];
            AEValueExpr* value = values->GetChild(i)->GetAsValueExpr();
            QUARN_ASSERT(columnType && value);
            const AENodeType type = value->GetNodeType();
            // A DEFAULT takes the column's type as it stands, and a literal is retyped for the
            // column. Neither goes through the conversion check that other values have to pass.
            if (AE_NT_VX_DEFAULT == type)
            {
                value->GetAsDefault()->SetMetadata(columnType);
            }
            else if (AE_NT_VX_LITERAL == type)
            {
                AESetClause::RetypeLiteralForColumn(value, columnType);
            }
            else
            {
                Support::SqlTypeMetadata* valueType = value->GetMetadata();
                QUARN_ASSERT(valueType);
                // Asks for value type to column type, the direction in which data moves; the error
                // text names the column's type first.
                if (!m_conversions->IsSupportedConversion(valueType->GetSqlType(), columnType->GetSqlType()))
                {
                    QR_THROW(QRSqlErrorException(
                        QR_ERR_INCOMP_TYPE_FOR_INSERT,
                        Support::LocalizableStringVecBuilder(2)
                            .AddParameter(Support::SqlDataTypeUtilities::GetSqlTypeName(columnType->GetSqlType()))
                            .AddParameter(Support::SqlDataTypeUtilities::GetSqlTypeName(valueType->GetSqlType()))
                            .GetParameters()));
                }
            }
        }
    }
}
}
