// AEQuantifiedComparison: ANY, SOME and ALL comparisons and their coercion.
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Clamps a size to the largest 32-bit value, as a plain cast would wrap: 4,294,967,296 would
    // turn into 0.
    quarn_uint32 QuantifiedHookSize(quarn_unsigned_native in_size)
    {
        return static_cast<quarn_uint32>(std::min<quarn_unsigned_native>(in_size, std::numeric_limits<quarn_uint32>::max()));
    }

    // Picks out the result types for which the operands' signs decide the unsigned flag.
    bool IsIntegerResult(quarn_int16 in_type)
    {
        return (SQL_TINYINT == in_type) || (SQL_SMALLINT == in_type) || (SQL_INTEGER == in_type) || (SQL_BIGINT == in_type);
    }
}

    // Stores the comparison and the quantifier, then derives the metadata from both operands,
    // which the base class must already hold by then.
    AEQuantifiedComparison::AEQuantifiedComparison(DSIExtDataEngineContext* in_context, QRComparisonType in_compType,
                                                   QRQuantifier in_quantifier, Support::AutoPtr<AEValueList> in_leftOperand,
                                                   Support::AutoPtr<AERelationalExpr> in_rightOperand)
        : AEQuantifiedComparisonBase(std::move(in_leftOperand), std::move(in_rightOperand)),
          m_compType(in_compType),
          m_quantifier(in_quantifier)
    {
        if (nullptr == in_context)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        InitializeMetadata(in_context);
    }

    // Clones both operands and makes this node their parent. Without a context InitializeMetadata
    // cannot run here, so no type is derived again for the copy.
    AEQuantifiedComparison::AEQuantifiedComparison(const AEQuantifiedComparison& in_other)
        : AEQuantifiedComparisonBase(in_other), m_compType(in_other.m_compType), m_quantifier(in_other.m_quantifier)
    {
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_rightOperand->SetParent(this);
    }

    AEQuantifiedComparison::~AEQuantifiedComparison()
    {
        m_rightOperand.Reset();
        m_leftOperand.Reset();
    }

    // Derives the type in which the left value is compared with the query's columns, then the
    // matching column description. The coercion handler is asked first; only if it gives no type
    // are the operands validated and type, sign, precision, scale and length worked out here. Both
    // results are stored at the very end, so an exception on the way leaves the node's earlier
    // metadata in place.
    void AEQuantifiedComparison::InitializeMetadata(DSIExtDataEngineContext* in_context)
    {
        AEValueList* leftList = GetLeftOperand();
        // The first entry is read next, so an empty list counts as an invalid tree.
        if (0 == leftList->GetChildCount())
        {
            AE_THROW_INVALID_AET();
        }
        AEValueExpr* left = leftList->GetChild(0)->GetAsValueExpr();
        AERelationalExpr* right = GetRightOperand();
        // A subquery node is only a wrapper: the columns are taken from its first child. Any other
        // relational expression is read directly.
        AERelationalExpr* query =
            (AE_NT_RX_SUBQUERY == right->GetNodeType()) ? right->GetChild(0)->GetAsRelationalExpr() : right;
        const quarn_uint16 count = query->GetColumnCount();
        // With no columns, the read of column 0 and the index count - 1 further down would both be
        // out of range.
        if (0 == count)
        {
            AE_THROW_INVALID_AET();
        }

        const Support::SqlTypeMetadata* leftType = left->GetMetadata();
        DSI::IColumn* first = query->GetColumn(0);
        const Support::SqlTypeMetadata* firstType = first->GetMetadata();
        ICoercionHandler* handler = in_context->GetCustomBehaviorProvider()->GetCoercionHandler();

        // The right side's type over all of the query's columns.
        quarn_int16 rightSqlType = firstType->GetSqlType();
        quarn_uint32 maxLength = firstType->GetLengthOrIntervalPrecision();
        bool allUnsigned = firstType->IsUnsigned();
        const DSI::DSIColumnMetadata* rightColumn = first->GetColumnMetadata();
        // Folds the remaining columns into the first one's values. With lengths 10, 30 and 20 the
        // maximum ends at 30, and a single signed column is enough to turn allUnsigned false for
        // good.
        for (quarn_uint16 i = 1; i < count; ++i)
        {
            DSI::IColumn* column = query->GetColumn(i);
            const Support::SqlTypeMetadata* type = column->GetMetadata();
            allUnsigned = allUnsigned && type->IsUnsigned();
            const quarn_int16 next = AEUtils::CoerceDateTimeSqlType(rightSqlType, type->GetSqlType());
            // Keeps the description in step with the type: it moves to a column only when that
            // column changes the running type, so columns that change nothing leave the earlier
            // description in use.
            if (next != rightSqlType)
            {
                rightColumn = column->GetColumnMetadata();
            }
            rightSqlType = next;
            maxLength = std::max(maxLength, type->GetLengthOrIntervalPrecision());
        }

        // The handler sees the first column only, not the type folded over all columns. A type
        // that it returns is used as it is, skipping the validation and sizing below.
        Support::AutoPtr<Support::SqlTypeMetadata> result = handler->CoerceQuantifiedComparisonType(
            leftType, firstType, QuantifiedHookSize(left->GetColumnSize()), QuantifiedHookSize(first->GetColumnSize()));
        if (result.IsNull())
        {
            AESemantics::ValidatePredicateOperands(leftType->GetSqlType(), rightSqlType, AE_PREDICATE_COMPARISON);
            // When the left value is compared as a character literal, the right side's folded type
            // is taken directly and the table is not consulted.
            const quarn_int16 resultType =
                AEMetadataUtils::IsComparedAsCharacterLiteral(left)
                    ? rightSqlType
                    : AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, leftType, query->GetColumn(count - 1)->GetMetadata());
            // An integer result is unsigned only if the left value and all the columns are: an
            // unsigned left value against one unsigned and one signed column gives a signed
            // result. Other result types are always flagged unsigned.
            const bool isUnsigned = IsIntegerResult(resultType) ? (leftType->IsUnsigned() && allUnsigned) : true;
            result.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                resultType, isUnsigned, Support::TDW_BUFFER_OWNED));

            // REAL's standard set-up keeps its own precision and length.
            const bool keepsOwnSizes = (0 == result->GetCustomTypeSubcode()) && (SQL_REAL == result->GetSqlType());
            // A REAL with a non-zero custom subcode does not count as standard and gets its sizes
            // computed like the other types.
            if (!keepsOwnSizes)
            {
                quarn_int16 precision = firstType->GetPrecision();
                for (quarn_uint16 i = 1; i < count; ++i)
                {
                    precision = AEMetadataUtils::CalcMaxPrecision(resultType, query->GetColumn(i)->GetMetadata()->GetPrecision(),
                                                                  precision);
                }
                // The left value joins last, after all the columns. The precision must be final
                // here, since each scale step below takes it as an input.
                precision = AEMetadataUtils::CalcMaxPrecision(resultType, leftType->GetPrecision(), precision);
                result->SetPrecision(precision);
                quarn_int16 scale = firstType->GetScale();
                for (quarn_uint16 i = 1; i < count; ++i)
                {
                    scale = AEMetadataUtils::CalcMaxScale(resultType, precision, query->GetColumn(i)->GetMetadata()->GetScale(),
                                                          scale);
                }
                scale = AEMetadataUtils::CalcMaxScale(resultType, precision, leftType->GetScale(), scale);
                result->SetScale(scale);
                // Takes the longest length on either side: columns up to 30 against a left value
                // of 40 give 40.
                result->SetLengthOrIntervalPrecision(std::max(maxLength, leftType->GetLengthOrIntervalPrecision()));
            }
            // Lists the left value first, then each column. Only the left entry carries its
            // expression; the columns pass null in that place.
            std::vector<AEMetadataUtils::ComparedOperand> operands{AEMetadataUtils::ComparedOperand{leftType, left}};
            for (quarn_uint16 i = 0; i < count; ++i)
            {
                operands.push_back(AEMetadataUtils::ComparedOperand{query->GetColumn(i)->GetMetadata(), nullptr});
            }
            AEMetadataUtils::FitExactComparedType(result, operands);
        }

        const DSI::DSIColumnMetadata* leftColumn = left->GetColumnMetadata();
        Support::AutoPtr<DSI::DSIColumnMetadata> column(leftColumn->Clone());
        // The length comes from the final type and overwrites the one cloned from the left column,
        // so this has to follow all the sizing above.
        column->m_columnLength = result->GetLengthOrIntervalPrecision();
        AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_COMPARISON, result->GetSqlType(), !result->IsUnsigned(),
                                                           leftColumn, rightColumn, column.Get());
        // The handler comes after the general merge, so its changes to the description are the
        // ones that stay.
        handler->CoerceComparisonColumnMetadata(leftColumn, rightColumn, column.Get());
        SetMetadata(result.Detach());
        SetColumnMetadata(column.Detach());
    }

    // Derives the metadata again, for instance after an operand has changed, and then passes the
    // earlier type on so that a datetime type can be kept.
    void AEQuantifiedComparison::UpdateMetadata(DSIExtDataEngineContext* in_context)
    {
        QUARN_ASSERT(in_context);
        // Has to be a clone taken beforehand, because InitializeMetadata replaces the metadata
        // that GetMetadata returns.
        Support::AutoPtr<Support::SqlTypeMetadata> before(GetMetadata()->Clone());
        InitializeMetadata(in_context);
        AEMetadataUtils::KeepSameDatetimeType(std::move(before), this);
    }

    void AEQuantifiedComparison::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitQuantifiedComparison(this); }

    AEQuantifiedComparison* AEQuantifiedComparison::Clone() const { return new AEQuantifiedComparison(*this); }

    quarn_wstring AEQuantifiedComparison::GetLogString() const
    {
        return quarn_wstring(u"AEQuantifiedComparison: ") + QRGetStringForComparisonType(m_compType);
    }
}
}
