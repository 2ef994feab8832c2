// AEInPredicate: IN over a value list or a sub-query, with the coerced type
// its comparisons use.
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <sqlext.h>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Derives one common type and column description for an IN predicate from the first left
        // value and everything on the right, be it a value list or a sub-query's columns. The
        // right side is flattened into RightValues, with sizes capped at the 32-bit maximum, and
        // offered to the coercion handler. If that gives no type, the helpers reduce the right
        // side to one type, coerce it with the left and compute precision, scale and length over
        // all values. Construction and UpdateMetadata both run InitializeMetadata, whereas copying
        // clones the operands without running it.
        quarn_uint32 HookSize(quarn_unsigned_native in_size)
        {
            return static_cast<quarn_uint32>(std::min<quarn_unsigned_native>(in_size, std::numeric_limits<quarn_uint32>::max()));
        }

        /// What each value of the right side reports through the column interface.
        struct RightValues
        {
            // The vectors run in parallel: the same index describes the same value in each. The
            // pointers are borrowed from the operands, so this structure must not outlive them or
            // their metadata.
            std::vector<const Support::SqlTypeMetadata*> m_types;
            std::vector<quarn_uint32> m_sizes;
            std::vector<const DSI::DSIColumnMetadata*> m_columns;
            // Each value as the exact comparison rule sees it.
            std::vector<AEMetadataUtils::ComparedOperand> m_operands;

            // in_value is null for a sub-query column, which has no value expression to offer; its
            // type is still recorded.
            void Add(DSI::IColumn* in_column, AEValueExpr* in_value)
            {
                m_types.push_back(in_column->GetMetadata());
                m_sizes.push_back(HookSize(in_column->GetColumnSize()));
                m_columns.push_back(in_column->GetColumnMetadata());
                m_operands.push_back(AEMetadataUtils::ComparedOperand{in_column->GetMetadata(), in_value});
            }
        };

        // A sub-query adds one entry for each column of its child 0, and a value list one for each
        // element, in order. An empty value list adds nothing and is left for the caller to
        // reject.
        void GetRightOperandMetadata(AENode* in_right, RightValues& out_values)
        {
            if (AE_NT_RX_SUBQUERY == in_right->GetNodeType())
            {
                AERelationalExpr* query = in_right->GetChild(0)->GetAsRelationalExpr();
                const quarn_uint16 count = query->GetColumnCount();
                QUARN_ASSERT(0 < count);
                for (quarn_uint16 i = 0; i < count; ++i)
                {
                    out_values.Add(query->GetColumn(i), nullptr);
                }
                return;
            }
            if (AE_NT_VALUELIST == in_right->GetNodeType())
            {
                for (quarn_uint32 i = 0; i < in_right->GetChildCount(); ++i)
                {
                    AEValueExpr* value = in_right->GetChild(i)->GetAsValueExpr();
                    // A value expression acts as its own column, so it is passed once for its
                    // description and once as the value.
                    out_values.Add(value, value);
                }
                return;
            }
            QR_THROW_INVALID_OPERATION("InitializeMetadata");
        }

        /// The right side's type: the one that ranks highest among the values
        /// (its first value's column description), unsigned when all are.
        void ComputeRightOprResultType(const RightValues& in_values, quarn_int16& out_type,
                                       Support::AutoPtr<DSI::DSIColumnMetadata>& out_column, bool& out_unsigned)
        {
            QUARN_ASSERT(!in_values.m_types.empty());
            out_type = in_values.m_types[0]->GetSqlType();
            out_unsigned = in_values.m_types[0]->IsUnsigned();
            out_column = Support::AutoPtr<DSI::DSIColumnMetadata>(in_values.m_columns[0]->Clone());
            for (size_t i = 1; i < in_values.m_types.size(); ++i)
            {
                // The type found so far is coerced with the next one, and the column description
                // changes only if that yields a different type. For types A, A, B, where A with B
                // gives B, the description ends up as that of index 2; equal types keep the
                // earliest one.
                const quarn_int16 coerced = AEUtils::CoerceDateTimeSqlType(out_type, in_values.m_types[i]->GetSqlType());
                if (coerced != out_type)
                {
                    out_column = Support::AutoPtr<DSI::DSIColumnMetadata>(in_values.m_columns[i]->Clone());
                    out_type = coerced;
                }
                // One signed value makes the whole right side signed, and no later value can undo
                // that.
                out_unsigned = out_unsigned && in_values.m_types[i]->IsUnsigned();
            }
        }

        /// The precision in_type takes from in_operand: a date-time's is its
        /// fraction digits, which a value of another kind (text compared
        /// with a timestamp, as '2024-01-02 12:30:00' is) does not have.
        quarn_int16 PrecisionFor(quarn_int16 in_type, const Support::SqlTypeMetadata* in_operand)
        {
            const bool datetime = (SQL_TYPE_TIME == in_type) || (SQL_TYPE_TIMESTAMP == in_type);
            // Text of 19 characters compared with a timestamp thus contributes 0 instead of its
            // own precision, which would otherwise be taken for fraction digits. SQL_TYPE_DATE is
            // not in the test, so operands keep their precision for it.
            return (datetime && !in_operand->IsDatetimeType()) ? 0 : in_operand->GetPrecision();
        }

        // Folds the left precision with that of each right value under the coerced type rather
        // than under the operands' own types.
        quarn_int16 ComputeCoercedPrecision(const Support::SqlTypeMetadata* in_left, const RightValues& in_values,
                                            quarn_int16 in_type)
        {
            quarn_int16 precision = PrecisionFor(in_type, in_left);
            for (const Support::SqlTypeMetadata* type : in_values.m_types)
            {
                precision = AEMetadataUtils::CalcMaxPrecision(in_type, precision, PrecisionFor(in_type, type));
            }
            return AEMetadataUtils::CalcMaxPrecision(in_type, precision, precision);
        }

        // in_precision must be the final coerced precision, because CalcMaxScale weighs the scales
        // together with it. The precision therefore has to be computed first.
        quarn_int16 ComputeCoercedScale(const Support::SqlTypeMetadata* in_left, const RightValues& in_values,
                                        quarn_int16 in_type, quarn_int16 in_precision)
        {
            quarn_int16 scale = in_left->GetScale();
            for (const Support::SqlTypeMetadata* type : in_values.m_types)
            {
                scale = AEMetadataUtils::CalcMaxScale(in_type, in_precision, scale, type->GetScale());
            }
            return AEMetadataUtils::CalcMaxScale(in_type, in_precision, scale, scale);
        }

        // A plain maximum with no rule for the type: a left length of 10 with right lengths 5 and
        // 20 gives 20.
        quarn_uint32 ComputeCoercedLength(const Support::SqlTypeMetadata* in_left, const RightValues& in_values)
        {
            quarn_uint32 length = in_left->GetLengthOrIntervalPrecision();
            for (const Support::SqlTypeMetadata* type : in_values.m_types)
            {
                length = std::max(length, type->GetLengthOrIntervalPrecision());
            }
            return length;
        }
    }

    // InitializeMetadata also checks the shape of the operands, so an empty side or a right
    // operand of the wrong kind makes construction fail.
    AEInPredicate::AEInPredicate(DSIExtDataEngineContext* in_context, Support::AutoPtr<AEValueList> in_left,
                                 Support::AutoPtr<AENode> in_right)
        : AEInPredicateBase(std::move(in_left), std::move(in_right)), m_context(in_context)
    {
        if (nullptr == in_context)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        InitializeMetadata();
    }

    // The cloned operands must be told that this node is their parent, since they now belong to
    // the copy.
    AEInPredicate::AEInPredicate(const AEInPredicate& in_other) : AEInPredicateBase(in_other), m_context(in_other.m_context)
    {
        m_leftOperand.Reset(in_other.GetLeftOperand()->Clone());
        m_rightOperand.Reset(in_other.GetRightOperand()->Clone());
        m_leftOperand->SetParent(this);
        m_rightOperand->SetParent(this);
    }

    void AEInPredicate::InitializeMetadata()
    {
        AENode* right = GetRightOperand();
        // Tested before the operands are read, so a wrong node kind is reported as an invalid tree
        // and not as the invalid operation that GetRightOperandMetadata throws.
        if ((AE_NT_RX_SUBQUERY != right->GetNodeType()) && (AE_NT_VALUELIST != right->GetNodeType()))
        {
            AE_THROW_INVALID_AET();
        }
        if (0 == GetLeftOperand()->GetChildCount())
        {
            AE_THROW_INVALID_AET();
        }
        // Only the first left value takes part in the type; further values in the left list have
        // no influence on it.
        AEValueExpr* left = GetLeftOperand()->GetChild(0)->GetAsValueExpr();
        const Support::SqlTypeMetadata* leftType = left->GetMetadata();
        const DSI::DSIColumnMetadata* leftColumn = left->GetColumnMetadata();

        RightValues values;
        GetRightOperandMetadata(right, values);
        // Everything below relies on at least one right value, including the reads of element 0 in
        // both branches.
        if (values.m_types.empty())
        {
            AE_THROW_INVALID_AET();
        }

        ICoercionHandler* handler = m_context->GetCustomBehaviorProvider()->GetCoercionHandler();
        Support::AutoPtr<DSI::DSIColumnMetadata> rightColumn;
        Support::AutoPtr<Support::SqlTypeMetadata> type =
            handler->CoerceInPredicateType(leftType, values.m_types, HookSize(left->GetColumnSize()), values.m_sizes);
        if (!type.IsNull())
        {
            // With a type from the handler there is no ranking of the right side, so the first
            // value's description stands for all of them.
            rightColumn = Support::AutoPtr<DSI::DSIColumnMetadata>(values.m_columns[0]->Clone());
        }
        else
        {
            quarn_int16 rightType = 0;
            bool rightUnsigned = false;
            ComputeRightOprResultType(values, rightType, rightColumn, rightUnsigned);
            AESemantics::ValidatePredicateOperands(leftType->GetSqlType(), rightType, AE_PREDICATE_COMPARISON);
            const quarn_int16 coerced = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, leftType->GetSqlType(),
                                                                        leftType->IsUnsigned(), rightType, rightUnsigned);
            Support::SqlTypeMetadataFactory* factory =
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
            // A signed instance is created first because the signedness rule has to ask the type
            // object whether it is an integer type.
            type = Support::AutoPtr<Support::SqlTypeMetadata>(factory->CreateNewSqlTypeMetadata(coerced, false));
            // An integer type is signed unless both sides are unsigned.
            const bool isUnsigned = !type->IsIntegerType() || (leftType->IsUnsigned() && rightUnsigned);
            // Types other than integers always end up here. For an integer type, an unsigned left
            // side with one signed right value stays signed, because rightUnsigned is already
            // false.
            if (isUnsigned)
            {
                type = Support::AutoPtr<Support::SqlTypeMetadata>(factory->CreateNewSqlTypeMetadata(coerced, true));
            }
            // An approximate numeric type with custom subcode 0 keeps the precision, scale and
            // length the factory gave it. All other types, including approximate ones with another
            // subcode, take theirs from the operands.
            if (!(type->IsApproximateNumericType() && (0 == type->GetCustomTypeSubcode())))
            {
                const quarn_int16 precision = ComputeCoercedPrecision(leftType, values, coerced);
                type->SetPrecision(precision);
                type->SetScale(ComputeCoercedScale(leftType, values, coerced, precision));
                type->SetLengthOrIntervalPrecision(ComputeCoercedLength(leftType, values));
            }
            // The fit receives the left operand followed by every right value, not just the ranked
            // type. It belongs to this branch, so a type chosen by the handler is not refitted.
            std::vector<AEMetadataUtils::ComparedOperand> operands{AEMetadataUtils::ComparedOperand{leftType, left}};
            operands.insert(operands.end(), values.m_operands.begin(), values.m_operands.end());
            AEMetadataUtils::FitExactComparedType(type, operands);
        }

        // The description starts out fresh instead of as a clone of the left one. Its length is
        // read only now, after the type has its final form.
        Support::AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
        column->m_columnLength = type->GetLengthOrIntervalPrecision();
        AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_COMPARISON, type->GetSqlType(), !type->IsUnsigned(),
                                                           leftColumn, rightColumn.Get(), column.Get());
        // The handler runs last and can override the nullability and searchability just computed,
        // even when it did not supply the type.
        handler->CoerceInPredicateColumnMetadata(leftColumn, rightColumn.Get(), column.Get());
        // Stored after all the coercion steps, so a failure in any of them leaves the earlier
        // metadata untouched.
        SetMetadata(type.Detach());
        SetColumnMetadata(column.Detach());
    }

    void AEInPredicate::UpdateMetadata(DSIExtDataEngineContext*)
    {
        // A clone is needed because InitializeMetadata replaces the node's type object before the
        // old type is compared with the new one.
        Support::AutoPtr<Support::SqlTypeMetadata> before(GetMetadata()->Clone());
        InitializeMetadata();
        AEMetadataUtils::KeepSameDatetimeType(std::move(before), this);
    }

    void AEInPredicate::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitInPredicate(this); }
    AEInPredicate* AEInPredicate::Clone() const { return new AEInPredicate(*this); }
    quarn_wstring AEInPredicate::GetLogString() const { return quarn_wstring(u"AEInPredicate"); }
}
}
