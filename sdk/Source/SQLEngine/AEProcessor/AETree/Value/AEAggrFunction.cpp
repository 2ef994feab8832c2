// AEAggrFunction: built-in set functions, their operand checks and result types.
#include "SQLEngine/AETree/Value/AEAggrFunction.h"

#include <sqlext.h>

#include <algorithm>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // The widest exact numeric the engine computes with.
    constexpr quarn_int16 AGGR_MAX_PRECISION = 134;
    // The widest exact numeric a result is described as: the precision that
    // SQLGetTypeInfo gives DECIMAL and NUMERIC, and all that ODBC's numeric
    // structure holds.  A value with more digits is still delivered whole as
    // text; a numeric target refuses it with 22003.
    constexpr quarn_int16 AGGR_RESULT_MAX_PRECISION = 38;
    // The digits AVG adds to the scale of an exact numeric operand.
    constexpr quarn_int16 AGGR_AVG_EXTRA_DIGITS = 11;
    // The precision and divisor of the statistical functions over exact numerics.
    constexpr quarn_int16 AGGR_STAT_PRECISION = 38;
    constexpr quarn_int16 AGGR_STAT_DIVISOR_PRECISION = 10;
    constexpr quarn_int16 AGGR_STAT_MAX_SCALE = 37;
    // The character size of a COUNT result.
    constexpr quarn_uint32 AGGR_COUNT_COLUMN_LENGTH = 20;

    Support::SqlDataTypeUtilities* AggrTypes() { return Support::GetProcessSqlDataTypeUtilities(); }

    Support::AutoPtr<Support::SqlTypeMetadata> NewAggrType(quarn_int16 in_sqlType, bool in_isUnsigned = false)
    {
        return Support::AutoPtr<Support::SqlTypeMetadata>(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, in_isUnsigned));
    }

    Support::AutoPtr<Support::SqlTypeMetadata> NewDecimal(quarn_int16 in_precision, quarn_int16 in_scale)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type = NewAggrType(SQL_DECIMAL);
        type->SetPrecision(in_precision);
        type->SetScale(in_scale);
        return type;
    }
}

    AEAggrFunction::AEAggrFunction(QRAggrFnId in_aggrFnId, QRSetQuantifier in_setQuantifier,
                                   Support::SharedPtr<AEValueExpr> in_operand, ICoercionHandler* in_coercionHandler)
        : m_aggrFnId(in_aggrFnId),
          m_functionStr(QRGetStringForAggrFn(in_aggrFnId)),
          m_setQuantifier(in_setQuantifier),
          m_coercionHandler(in_coercionHandler)
    {
        if (!in_operand.IsNull())
        {
            SetOperand(std::move(in_operand));
            m_containsParameter = GetOperand()->ContainsParameter();
        }
        Validate();
        InitializeMetadata();
    }

    void AEAggrFunction::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitAggrFunction(this); }

    AEAggrFunction* AEAggrFunction::Clone() const { return new AEAggrFunction(*this); }

    quarn_wstring AEAggrFunction::GetLogString() const
    {
        quarn_wstring text(u"AEAggrFunction: ");
        text += m_functionStr;
        switch (m_setQuantifier)
        {
            case QR_SQ_ALL: text += quarn_wstring(u" ALL"); break;
            case QR_SQ_DISTINCT: text += quarn_wstring(u" DISTINCT"); break;
            default: QR_THROW_LOGIC_ERROR();
        }
        return text;
    }

    bool AEAggrFunction::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (AE_NT_VX_AGGR_FN != in_another->GetNodeType())
        {
            return false;
        }
        const AEAggrFunction* other = static_cast<const AEAggrFunction*>(in_another);
        return (m_aggrFnId == other->m_aggrFnId) && (m_setQuantifier == other->m_setQuantifier);
    }

    quarn_unsigned_native AEAggrFunction::GetColumnSize() { return AEValueExpr::GetColumnSize(); }

    Support::SqlTypeMetadata* AEAggrFunction::GetMetadata() { return AEValueExpr::GetMetadata(); }

    DSI::DSIColumnMetadata* AEAggrFunction::GetColumnMetadata() { return AEValueExpr::GetColumnMetadata(); }

    void AEAggrFunction::ThrowInvalidOperandType(quarn_int16 in_sqlType) const
    {
        QR_THROW(QRSqlErrorException(QR_ERR_INVALID_OPERAND_TYPE_FOR_SET_FN,
                                     Support::LocalizableStringVecBuilder(2)
                                         .AddParameter(AggrTypes()->GetStringForSqlType(in_sqlType))
                                         .AddParameter(m_functionStr)
                                         .GetParameters()));
    }

    void AEAggrFunction::Validate()
    {
        AEValueExpr* operand = GetOperand();
        if (nullptr == operand)
        {
            return;
        }
        operand->Validate();
        const quarn_int16 type = operand->GetMetadata()->GetSqlType();
        Support::SqlDataTypeUtilities* types = AggrTypes();
        switch (m_aggrFnId)
        {
            case QR_FUNCT_COUNT: break;
            case QR_FUNCT_AVG:
            case QR_FUNCT_SUM:
                if (types->IsBinaryType(type) || types->IsAnyCharacterType(type) || types->IsDatetimeType(type))
                {
                    ThrowInvalidOperandType(type);
                }
                break;
            case QR_FUNCT_MAX:
            case QR_FUNCT_MIN:
                if (SQL_LONGVARBINARY == type)
                {
                    ThrowInvalidOperandType(SQL_LONGVARBINARY);
                }
                break;
            case QR_FUNCT_STDDEV:
            case QR_FUNCT_STDDEV_POP:
            case QR_FUNCT_VAR:
            case QR_FUNCT_VAR_POP:
                if (!((SQL_BIT == type) || types->IsIntegerType(type) || types->IsApproximateNumericType(type) ||
                      types->IsExactNumericType(type)))
                {
                    ThrowInvalidOperandType(type);
                }
                break;
            default: AE_THROW_INVALID_AET();
        }
    }

    void AEAggrFunction::UpdateMetadata(DSIExtDataEngineContext*)
    {
        // A result typed from the marker's place-holder type would read the
        // bound value's bytes as another type's: MAX of a text as an
        // integer, SUM of a double as a BIGINT.
        const quarn_wstring name(m_colMetadata->m_name);
        const quarn_wstring label(m_colMetadata->m_label);
        const bool unnamed = m_colMetadata->m_unnamed;
        Validate();
        m_typeMetadata.Reset();
        InitializeMetadata();
        if (!unnamed)
        {
            m_colMetadata->m_name = name;
            m_colMetadata->m_label = label;
            m_colMetadata->m_unnamed = false;
        }
    }

    void AEAggrFunction::InitializeMetadata()
    {
        AEValueExpr* operand = GetOperand();
        if (nullptr == operand)
        {
            QR_THROW_INVALID_OPERATION("InitializeMetadata");
        }
        const Support::SqlTypeMetadata* source = operand->GetMetadata();
        QUARN_ASSERT(source);
        if (nullptr != m_coercionHandler)
        {
            m_typeMetadata = m_coercionHandler->CoerceAggrFnMetadata(m_aggrFnId, source);
        }
        if (m_typeMetadata.IsNull())
        {
            Support::SqlDataTypeUtilities* types = AggrTypes();
            const quarn_int16 type = source->GetSqlType();
            const quarn_int16 p = source->GetPrecision();
            const quarn_int16 s = source->GetScale();
            switch (m_aggrFnId)
            {
                // COUNT(x) is described as COUNT(*) is, which it may become.
                case QR_FUNCT_COUNT: m_typeMetadata = NewAggrType(SQL_BIGINT); break;
                case QR_FUNCT_MAX:
                case QR_FUNCT_MIN: m_typeMetadata = AEUtils::CloneMetadata(source); break;
                case QR_FUNCT_AVG:
                case QR_FUNCT_SUM:
                    if (types->IsExactNumericType(type))
                    {
                        if (QR_FUNCT_SUM == m_aggrFnId)
                        {
                            m_typeMetadata = NewDecimal(AGGR_RESULT_MAX_PRECISION,
                                                        std::min(s, AGGR_RESULT_MAX_PRECISION));
                        }
                        else
                        {
                            const quarn_int16 room = static_cast<quarn_int16>(AGGR_MAX_PRECISION - p);
                            const quarn_int16 extra = (room < AGGR_AVG_EXTRA_DIGITS) ? room : AGGR_AVG_EXTRA_DIGITS;
                            // The average is rounded to its scale, so the scale keeps
                            // its extra digits; only the described precision stops at
                            // 38 (a DECIMAL value is not held to it).
                            const quarn_int16 precision =
                                std::min(static_cast<quarn_int16>(p + extra), AGGR_RESULT_MAX_PRECISION);
                            m_typeMetadata =
                                NewDecimal(precision, std::min(static_cast<quarn_int16>(s + extra), precision));
                        }
                    }
                    else if (types->IsApproximateNumericType(type))
                    {
                        m_typeMetadata = NewAggrType(SQL_DOUBLE);
                    }
                    else if (types->IsIntervalType(type))
                    {
                        m_typeMetadata = NewAggrType(type);
                        m_typeMetadata->SetLengthOrIntervalPrecision(source->GetLengthOrIntervalPrecision());
                        m_typeMetadata->SetPrecision(p);
                    }
                    else if (types->IsIntegerType(type) || (SQL_BIT == type))
                    {
                        // A sum of integers is exact (22003 past 64 bits); an
                        // average is a quotient, a DOUBLE.
                        m_typeMetadata = NewAggrType((QR_FUNCT_SUM == m_aggrFnId) ? SQL_BIGINT : SQL_DOUBLE);
                    }
                    else
                    {
                        ThrowInvalidOperandType(type);
                    }
                    break;
                case QR_FUNCT_STDDEV:
                case QR_FUNCT_STDDEV_POP:
                case QR_FUNCT_VAR:
                case QR_FUNCT_VAR_POP:
                    if (types->IsExactNumericType(type))
                    {
                        // The scale of a quotient by a divisor of that many
                        // digits, before any fitting to 38 digits: the value is
                        // a root or a mean of squares, whose integer part is
                        // far smaller than its type's.
                        const quarn_int16 scale = static_cast<quarn_int16>(std::min<quarn_int32>(
                            std::max<quarn_int32>(6, s + AGGR_STAT_DIVISOR_PRECISION + 1), AGGR_STAT_MAX_SCALE));
                        m_typeMetadata = NewDecimal(AGGR_STAT_PRECISION, scale);
                    }
                    else
                    {
                        m_typeMetadata = NewAggrType(SQL_DOUBLE);
                    }
                    break;
                default: AE_THROW_INVALID_AET();
            }
        }

        const DSI::DSIColumnMetadata* operandColumn = operand->GetColumnMetadata();
        m_colMetadata.Reset(operandColumn->Clone());
        m_colMetadata->m_unnamed = true;
        m_colMetadata->m_name = quarn_wstring();
        m_colMetadata->m_tableName = quarn_wstring();
        m_colMetadata->m_schemaName = quarn_wstring();
        m_colMetadata->m_catalogName = quarn_wstring();
        if (QR_FUNCT_COUNT == m_aggrFnId)
        {
            // A count is never NULL, whatever its operand.
            m_colMetadata->m_columnLength = AGGR_COUNT_COLUMN_LENGTH;
            m_colMetadata->m_nullable = SQL_NO_NULLS;
        }
        else
        {
            // Over no rows (no GROUP BY, or a WHERE that keeps none) every
            // aggregate but COUNT is NULL, however its operand is described.
            m_colMetadata->m_nullable = SQL_NULLABLE;
        }
        if (nullptr != m_coercionHandler)
        {
            m_coercionHandler->CoerceAggrFnColumnMetadata(m_aggrFnId, operandColumn, m_colMetadata.Get());
        }
    }
}
}
