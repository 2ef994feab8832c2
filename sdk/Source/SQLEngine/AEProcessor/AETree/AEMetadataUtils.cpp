// AEMetadataUtils: sizes and attributes of the values the tree computes.
#include "SQLEngine/AETree/AEMetadataUtils.h"

#include "SQLEngine/AETree/Value/AEParameter.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <string>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Client/ICollation.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEQueryOperation.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // The ceiling for compared exact types and for set operations whose integer digits do not fit
    // a 38-digit result. Arithmetic results never reach it, as CalcExactResultType cuts them to
    // META_MAX_RESULT_PRECISION.
    constexpr quarn_int32 META_MAX_PRECISION = 134;
    // Applied before the precision is fitted. Being one below META_MAX_RESULT_PRECISION, it leaves
    // a 38-digit type at least one digit before the point.
    constexpr quarn_int32 META_MAX_SCALE = 37;
    // The largest precision an exact result is described with, the one
    // SQLGetTypeInfo reports for DECIMAL and NUMERIC.
    constexpr quarn_int32 META_MAX_RESULT_PRECISION = 38;
    constexpr quarn_uint32 META_MAX_SIZE = std::numeric_limits<quarn_uint32>::max();

    Support::SqlDataTypeUtilities* MetaTypes() { return Support::GetProcessSqlDataTypeUtilities(); }

    // The gate for the set-operation rules: sizes take the larger input instead of the sum, exact
    // results get no carry digit, and the coercion hooks accept these three operators alone.
    bool MetaIsSetOperation(quarn_int32 in_operatorId)
    {
        return (QR_OP_UNION == in_operatorId) || (QR_OP_EXCEPT == in_operatorId) || (QR_OP_INTERSECT == in_operatorId);
    }

    bool MetaIsExactNumeric(quarn_int16 in_sqlType) { return (SQL_NUMERIC == in_sqlType) || (SQL_DECIMAL == in_sqlType); }

    // Covers narrow and wide text alike, so size rules that depend on "is it text" need one test.
    bool MetaIsCharacter(quarn_int16 in_sqlType)
    {
        return MetaTypes()->IsCharacterType(in_sqlType) || MetaTypes()->IsWideCharacterType(in_sqlType);
    }

    /// Products and sums of sizes stop at the largest 32-bit size instead of
    /// wrapping round to a small one.
    quarn_uint32 MetaSaturate(quarn_uint64 in_value)
    {
        // The caller must widen to 64 bits before it multiplies or adds, or the wrap has already
        // happened. A length of 3000000000 doubled arrives as 6000000000 and leaves as 4294967295.
        return (in_value > META_MAX_SIZE) ? META_MAX_SIZE : static_cast<quarn_uint32>(in_value);
    }

    /// The single-field interval of an interval's leading field.
    quarn_int16 MetaLeadingIntervalType(quarn_int16 in_sqlType)
    {
        // Lets two intervals be compared by leading field: DAY TO HOUR and DAY TO SECOND both map
        // to DAY, so their leading precisions count the same unit. A type that is no interval
        // throws, so test with IsIntervalType first.
        switch (in_sqlType)
        {
            case SQL_INTERVAL_YEAR:
            case SQL_INTERVAL_YEAR_TO_MONTH: return SQL_INTERVAL_YEAR;
            case SQL_INTERVAL_MONTH: return SQL_INTERVAL_MONTH;
            case SQL_INTERVAL_DAY:
            case SQL_INTERVAL_DAY_TO_HOUR:
            case SQL_INTERVAL_DAY_TO_MINUTE:
            case SQL_INTERVAL_DAY_TO_SECOND: return SQL_INTERVAL_DAY;
            case SQL_INTERVAL_HOUR:
            case SQL_INTERVAL_HOUR_TO_MINUTE:
            case SQL_INTERVAL_HOUR_TO_SECOND: return SQL_INTERVAL_HOUR;
            case SQL_INTERVAL_MINUTE:
            case SQL_INTERVAL_MINUTE_TO_SECOND: return SQL_INTERVAL_MINUTE;
            case SQL_INTERVAL_SECOND: return SQL_INTERVAL_SECOND;
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Turns a text length into bytes, so that it can be measured against a binary operand's
    // length. Other types' lengths are passed through unchanged.
    quarn_uint32 MetaLengthInBytes(const Support::SqlTypeMetadata* in_metadata)
    {
        const quarn_uint32 length = in_metadata->GetLengthOrIntervalPrecision();
        if (!MetaIsCharacter(in_metadata->GetSqlType()))
        {
            return length;
        }
        const int encoding = static_cast<int>(in_metadata->GetEncoding());
        // Encodings 1 and 2 count two bytes for each unit of length and 3 and 4 count four: a
        // length of 10 gives 20 or 40. Any other encoding keeps the length as it is.
        if ((1 == encoding) || (2 == encoding))
        {
            return MetaSaturate(static_cast<quarn_uint64>(length) * 2);
        }
        if ((3 == encoding) || (4 == encoding))
        {
            return MetaSaturate(static_cast<quarn_uint64>(length) * 4);
        }
        return length;
    }

    // The factory's new object goes straight into an AutoPtr, so the caller owns it and an
    // exception on the way does not leak it.
    Support::AutoPtr<Support::SqlTypeMetadata> MetaNewType(quarn_int16 in_sqlType, bool in_isUnsigned)
    {
        return Support::AutoPtr<Support::SqlTypeMetadata>(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, in_isUnsigned));
    }

    /// BIT is left out: a boolean compares with text as it always did ('true'
    /// is no number).
    bool MetaIsInteger(quarn_int16 in_sqlType)
    {
        return (SQL_TINYINT == in_sqlType) || (SQL_SMALLINT == in_sqlType) || (SQL_INTEGER == in_sqlType) ||
               (SQL_BIGINT == in_sqlType);
    }

    // Text whose digits are known only row by row (a marker, a column),
    // compared as an exact decimal, keeps this many digits after the point;
    // the magnitude still has room for 70 integer digits.
    constexpr quarn_int32 META_TEXT_SCALE = 64;

    /// The digits before the point that a value of the integer or exact type
    /// may have.
    quarn_int32 MetaIntegerDigits(const Support::SqlTypeMetadata* in_type)
    {
        // Integer types have no useful precision to read, so the digits of their largest value are
        // given: 127 or 255 has 3, 65535 has 5, 4294967295 has 10. Only BIGINT differs by sign,
        // 9223372036854775807 having 19 digits and 18446744073709551615 having 20.
        switch (in_type->GetSqlType())
        {
            case SQL_TINYINT: return 3;
            case SQL_SMALLINT: return 5;
            case SQL_INTEGER: return 10;
            case SQL_BIGINT: return in_type->IsUnsigned() ? 20 : 19;
            default: break;
        }
        // DECIMAL(22,21) leaves 1 digit before the point. A scale above the precision would go
        // negative, so it counts as no integer digits.
        return std::max<quarn_int32>(in_type->GetPrecision() - in_type->GetScale(), 0);
    }

    /// The number a character literal holds, read as a text compared with a
    /// number converts (blanks around it, a point, an exponent); false for
    /// any other operand or text.
    bool MetaCharLiteralNumber(AEValueExpr* in_value, Support::TDWExactNumericType& out_number)
    {
        // The node type is tested before GetAsLiteral is used, and a literal that was not written
        // as a character string is refused too. out_number means something only when the method
        // returns true.
        if ((nullptr == in_value) || (AE_NT_VX_LITERAL != in_value->GetNodeType()) ||
            (PS_LITERAL_CHAR_STR != in_value->GetAsLiteral()->GetLiteralType()))
        {
            return false;
        }
        const quarn_wstring& text = in_value->GetAsLiteral()->GetLiteralValue();
        const char16_t* chars = text.GetConstBuffer();
        size_t first = 0;
        // A null buffer counts as empty text, which keeps the loops below from reading through it.
        size_t last = (nullptr == chars) ? 0 : static_cast<size_t>(text.GetLength());
        // Spaces and tabs are the blanks removed; any other character stays and is left for the
        // number conversion to judge.
        while ((first < last) && ((u' ' == chars[first]) || (u'\t' == chars[first])))
        {
            ++first;
        }
        while ((last > first) && ((u' ' == chars[last - 1]) || (u'\t' == chars[last - 1])))
        {
            --last;
        }
        std::string ascii;
        for (size_t i = first; i < last; ++i)
        {
            // Checked before the narrowing cast, which would otherwise fold a wide character into
            // some unrelated byte and perhaps into a digit.
            if (chars[i] > 0x7F)
            {
                return false;
            }
            ascii.push_back(static_cast<char>(chars[i]));
        }
        // Empty or all-blank text is not a number, and in particular not zero.
        if (ascii.empty())
        {
            return false;
        }
        // Text that does not convert is an ordinary answer here, so the conversion's exception
        // becomes false. IsValid then catches a conversion that ends without an exception but
        // yields no usable number.
        try
        {
            out_number = Support::TDWExactNumericType(ascii.data(), static_cast<quarn_int32>(ascii.size()), false);
        }
        catch (const Support::ErrorException&)
        {
            return false;
        }
        return out_number.IsValid();
    }

    /// The digits after the point that matter (1.50 has 1, 2.0 and 2e3 none);
    /// the value is left at that scale.
    quarn_int32 MetaMinimalScale(Support::TDWExactNumericType& io_number)
    {
        // A whole number loses its trailing zeros, 2.0 becoming 2 at scale 0. A scale of zero or
        // below is left untouched, which is why callers clamp GetScale at 0 when they count
        // integer digits.
        if (!io_number.HasFractionalPart())
        {
            if (0 < io_number.GetScale())
            {
                io_number.SetScale(0);
            }
            return 0;
        }
        // Tries the shortest scale first and stops at the first that loses nothing. 1.50 cut to
        // scale 1 still equals itself, so the answer is 1; 1.25 differs at scale 1, so the loop
        // ends and its scale of 2 stands.
        for (quarn_int32 scale = 1; scale < io_number.GetScale(); ++scale)
        {
            // The cut is made on a copy, so a trial that loses digits leaves the number whole for
            // the next one.
            Support::TDWExactNumericType cut(io_number);
            cut.SetScale(static_cast<quarn_int16>(scale));
            if (cut == io_number)
            {
                io_number = cut;
                return scale;
            }
        }
        return io_number.GetScale();
    }

    /// Whether a value of the integer type holds the number.
    bool MetaFitsInteger(const Support::TDWExactNumericType& in_number, const Support::SqlTypeMetadata& in_type)
    {
        // The lower bound is kept signed and the upper one unsigned, because no single 64-bit type
        // spans both -9223372036854775808 and 18446744073709551615.
        const bool isUnsigned = in_type.IsUnsigned();
        quarn_int64 low = 0;
        quarn_uint64 high = 0;
        switch (in_type.GetSqlType())
        {
            case SQL_TINYINT:
                low = isUnsigned ? 0 : std::numeric_limits<quarn_int8>::min();
                high = isUnsigned ? std::numeric_limits<quarn_uint8>::max() : std::numeric_limits<quarn_int8>::max();
                break;
            case SQL_SMALLINT:
                low = isUnsigned ? 0 : std::numeric_limits<quarn_int16>::min();
                high = isUnsigned ? std::numeric_limits<quarn_uint16>::max() : std::numeric_limits<quarn_int16>::max();
                break;
            case SQL_INTEGER:
                low = isUnsigned ? 0 : std::numeric_limits<quarn_int32>::min();
                high = isUnsigned ? std::numeric_limits<quarn_uint32>::max() : std::numeric_limits<quarn_int32>::max();
                break;
            // SQL_BIGINT lands here together with any type not named above, so the method is meant
            // to be asked about integer types only, as FitExactComparedType does.
            default:
                low = isUnsigned ? 0 : std::numeric_limits<quarn_int64>::min();
                high = isUnsigned ? std::numeric_limits<quarn_uint64>::max()
                                  : static_cast<quarn_uint64>(std::numeric_limits<quarn_int64>::max());
                break;
        }
        // Both bounds are compared as exact numbers, so nothing is rounded. 1e10 against a signed
        // INTEGER is 10000000000, above 2147483647, and does not fit.
        return (Support::TDWExactNumericType(low) <= in_number) && (in_number <= Support::TDWExactNumericType(high));
    }

    void MetaRaiseIncompatibleCollations() { QR_THROW(QRSqlErrorException(QR_ERR_INCOMP_COLLS)); }

    /// A size as the coercion hooks take it.
    quarn_uint32 MetaHookSize(quarn_unsigned_native in_size)
    {
        // A plain cast would keep the low 32 bits and could present a huge column as a tiny one.
        return (in_size > META_MAX_SIZE) ? META_MAX_SIZE : static_cast<quarn_uint32>(in_size);
    }

    // Asks the type for the column size that belongs to its own length, which gives a combined
    // type a size without any column behind it.
    quarn_uint32 MetaOwnColumnSize(const Support::SqlTypeMetadata* in_metadata)
    {
        return MetaHookSize(in_metadata->GetColumnSize(in_metadata->GetLengthOrIntervalPrecision()));
    }

    /// Copies a column's base names into a description; set even when
    /// empty, so that the description does not fall back to its own name
    /// (an alias or a generated name is no base column).
    void MetaTakeBaseNames(DSI::IColumn* in_column, DSI::DSIColumnMetadata& io_description)
    {
        const quarn_wstring column = in_column->GetBaseColumnName();
        const quarn_wstring table = in_column->GetBaseTableName();
        // A null name becomes an empty string that is set.
        io_description.m_baseColumnName = column.IsNull() ? quarn_wstring(u"") : column;
        io_description.m_baseTableName = table.IsNull() ? quarn_wstring(u"") : table;
    }

    /// A result column describing a column as the operation presents it:
    /// its type and description copied, under the names it answers to.
    Support::AutoPtr<DSI::DSIColumn> MetaSnapshotColumn(DSI::IColumn* in_column)
    {
        // Both metadata objects are cloned below, so a column lacking either is refused before
        // anything is allocated.
        if ((nullptr == in_column) || (nullptr == in_column->GetMetadata()) || (nullptr == in_column->GetColumnMetadata()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Clones make the snapshot independent: the new column owns its type and description, and
        // later changes to the source column do not reach it.
        Support::AutoPtr<Support::SqlTypeMetadata> type(in_column->GetMetadata()->Clone());
        Support::AutoPtr<DSI::DSIColumnMetadata> description(in_column->GetColumnMetadata()->Clone());
        // These getters overwrite the cloned names, since the name a column answers to may differ
        // from the one stored in its description.
        in_column->GetLabel(description->m_label);
        in_column->GetName(description->m_name);
        in_column->GetTableName(description->m_tableName);
        in_column->GetCatalogName(description->m_catalogName);
        in_column->GetSchemaName(description->m_schemaName);
        MetaTakeBaseNames(in_column, *description);
        description->m_unnamed = in_column->IsUnnamed();
        return Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(description)));
    }
}

    // Works in two stages. The operator first decides the ideal precision, scale and integer
    // digits; the second stage squeezes them into the cap, deciding whether integer digits or
    // scale give way. Set operations call it through CoerceTypeMetadataSetOp.
    AEMetadataUtils::ExactResultType AEMetadataUtils::CalcExactResultType(quarn_int32 in_operatorId, quarn_int16 in_p1,
                                                                          quarn_int16 in_p2, quarn_int16 in_s1,
                                                                          quarn_int16 in_s2)
    {
        // In 32 bits: sums of 16-bit precisions never wrap.
        const quarn_int32 p1 = in_p1, p2 = in_p2, s1 = in_s1, s2 = in_s2;
        quarn_int32 precision = 0;
        quarn_int32 scale = 0;
        // The integer digits the fitted type keeps room for first.
        quarn_int32 integerDigits = 0;
        // Set for products and quotients alone, whose raw widths grow quickly and would otherwise
        // leave no room for a fraction after the cut.
        bool keepsSixDigits = false;
        switch (in_operatorId)
        {
            case QR_ARITH_ADDITION:
            case QR_ARITH_SUBTRACTION:
                // Each side's integer digits and fraction digits are maximised separately.
                // DECIMAL(10,2) plus DECIMAL(8,4) needs scale 4 and 8 integer digits, and with the
                // carry becomes DECIMAL(13,4).
                scale = std::max(s1, s2);
                integerDigits = std::max(p1 - s1, p2 - s2);
                // One digit more for the carry; a capped type leaves it to the
                // value, which overflows at run time when it needs it.
                precision = integerDigits + scale + 1;
                break;
            case QR_ARITH_MULTIPLICATION:
                // Fraction digits add up in a product. DECIMAL(10,2) times DECIMAL(5,3) gives
                // precision 16 and scale 5, which leaves 11 integer digits.
                precision = p1 + p2 + 1;
                scale = s1 + s2;
                integerDigits = precision - scale;
                keepsSixDigits = true;
                break;
            case QR_ARITH_DIVISION:
                // A small divisor makes a large quotient, so the divisor's scale is added to the
                // dividend's integer digits. DECIMAL(10,2) by DECIMAL(5,3) gets scale max(6, 8) =
                // 8, precision 10 - 2 + 3 + 8 = 19 and 11 integer digits.
                scale = std::max(6, s1 + p2 + 1);
                precision = p1 - s1 + s2 + scale;
                integerDigits = precision - scale;
                keepsSixDigits = true;
                break;
            case QR_OP_UNION:
            case QR_OP_EXCEPT:
            case QR_OP_INTERSECT:
                // Like addition but without the carry digit, as no new value arises: DECIMAL(10,2)
                // with DECIMAL(8,4) gives DECIMAL(12,4).
                scale = std::max(s1, s2);
                integerDigits = std::max(p1 - s1, p2 - s2);
                precision = integerDigits + scale;
                break;
            default: QR_THROW_INVALID_ARGUMENT();
        }
        // integerDigits and precision keep their values from before this cut, so the branches
        // below still fit against the operator's full demand.
        scale = std::min(scale, META_MAX_SCALE);
        if ((precision > META_MAX_RESULT_PRECISION) && MetaIsSetOperation(in_operatorId) &&
            (integerDigits > META_MAX_RESULT_PRECISION))
        {
            // A set operation computes nothing: it carries its inputs'
            // values, and where one has more integer digits than a result
            // holds (a 40-digit literal) the type is as wide as they are,
            // the scale kept, up to the digits the engine holds.
            precision = std::min(precision, META_MAX_PRECISION);
            // DECIMAL(40,0) with DECIMAL(10,2) has 40 integer digits and becomes DECIMAL(42,2).
            // With 133 integer digits and scale 5 the precision stops at 134 and the scale shrinks
            // to 1, so whole digits win over the fraction.
            scale = std::min(scale, precision - std::min(integerDigits, precision));
        }
        else if (precision > META_MAX_RESULT_PRECISION)
        {
            // The integer digits keep their room and the scale what is left;
            // a product or quotient keeps at least six digits of scale (or its
            // whole scale when smaller), so that a wide factor does not make
            // it an integer.
            quarn_int32 fitted = std::max(META_MAX_RESULT_PRECISION - integerDigits, 0);
            if (keepsSixDigits)
            {
                // Adding two DECIMAL(38,10) leaves 38 - 28 = 10 digits of scale and gives
                // DECIMAL(38,10). Multiplying them needs 57 integer digits, which leaves 0, so
                // this floor lifts the scale to 6 and the result is DECIMAL(38,6).
                fitted = std::max(fitted, std::min(scale, 6));
            }
            scale = std::min(scale, fitted);
            precision = META_MAX_RESULT_PRECISION;
        }
        // No branch lets the precision exceed 134, so the narrowing casts lose nothing at the
        // upper end.
        return ExactResultType{static_cast<quarn_int16>(precision), static_cast<quarn_int16>(scale)};
    }

    // Takes the larger precision without asking how many of its digits are fraction digits. That
    // is enough for most types; exact ones are sized again by FitExactComparedType when the
    // operands' expressions are at hand. The cap applies to DECIMAL and NUMERIC only.
    quarn_int16 AEMetadataUtils::CalcMaxPrecision(quarn_int16 in_sqlType, quarn_int16 in_p1, quarn_int16 in_p2)
    {
        const quarn_int16 precision = std::max(in_p1, in_p2);
        return (MetaIsExactNumeric(in_sqlType) && (precision >= META_MAX_PRECISION)) ? META_MAX_PRECISION : precision;
    }

    // Needs the precision already chosen by CalcMaxPrecision, because an exact type's scale may
    // not exceed it: precision 5 with scales 2 and 8 gives 5. Other types simply take the larger
    // scale.
    quarn_int16 AEMetadataUtils::CalcMaxScale(quarn_int16 in_sqlType, quarn_int16 in_precision, quarn_int16 in_s1,
                                              quarn_int16 in_s2)
    {
        const quarn_int16 scale = std::max(in_s1, in_s2);
        return (MetaIsExactNumeric(in_sqlType) && (in_precision < scale)) ? in_precision : scale;
    }

    // Most types have a fixed size and ignore the operands. Text and binary are sized from them by
    // operator, and the sign matters to BIGINT alone.
    quarn_uint32 AEMetadataUtils::CalcColumnSize(quarn_int16 in_sqlType, bool in_isSignedResult, quarn_uint32 in_leftSize,
                                                 quarn_uint32 in_rightSize, quarn_int32 in_operatorId)
    {
        switch (in_sqlType)
        {
            case SQL_BIT:
            case SQL_TINYINT: return 1;
            case SQL_SMALLINT: return 2;
            case SQL_INTEGER:
            case SQL_REAL: return 4;
            case SQL_FLOAT:
            case SQL_DOUBLE: return 8;
            // 18446744073709551615 has 20 digits, a signed value 19.
            case SQL_BIGINT: return in_isSignedResult ? 19 : 20;
            case SQL_NUMERIC:
            case SQL_DECIMAL: return 19;
            case SQL_DATE:
            case SQL_TIME:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME: return 6;
            case SQL_TIMESTAMP:
            case SQL_TYPE_TIMESTAMP: return 16;
            case SQL_GUID: return 36;
            default: break;
        }
        if (MetaIsCharacter(in_sqlType))
        {
            if (QR_ARITH_ADDITION == in_operatorId)
            {
                // Addition on text is concatenation, so sizes of 10 and 20 give 30; the sum is
                // formed in 64 bits and saturated.
                return MetaSaturate(static_cast<quarn_uint64>(in_leftSize) + in_rightSize);
            }
            if (MetaIsSetOperation(in_operatorId))
            {
                // A set operation's column holds values from either side, so the wider side
                // decides.
                return std::max(in_leftSize, in_rightSize);
            }
            QR_THROW_INVALID_ARGUMENT();
        }
        if (MetaTypes()->IsBinaryType(in_sqlType))
        {
            // Binary values get a size here for set operations only; any other operator on them is
            // refused.
            if (MetaIsSetOperation(in_operatorId))
            {
                return std::max(in_leftSize, in_rightSize);
            }
            QR_THROW_INVALID_ARGUMENT();
        }
        // Types without a rule, intervals among them, report 0 instead of failing.
        // CoerceTypeMetadataSetOp therefore works out interval lengths itself.
        return 0;
    }

    // Call it last: the type, encoding and precision of io_result must be in place, since the
    // octets are derived from them. The operands are read only when the result is binary.
    void AEMetadataUtils::CalcOctetLength(quarn_int32 in_operatorId, quarn_uint32 in_columnSize,
                                          const Support::SqlTypeMetadata* in_left, const Support::SqlTypeMetadata* in_right,
                                          Support::SqlTypeMetadata* io_result)
    {
        const quarn_int16 type = io_result->GetSqlType();
        quarn_uint32 octets = 0;
        if (MetaIsCharacter(type))
        {
            if ((QR_ARITH_ADDITION != in_operatorId) && !MetaIsSetOperation(in_operatorId))
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            const Support::EncodingType encoding = io_result->GetEncoding();
            // This is the worst case: the most code units a character may take, times the bytes in
            // a unit, times the column size. With two units of two bytes, 10 characters need 40
            // octets. The first factor is widened so that the whole product is formed in 64 bits.
            octets = MetaSaturate(static_cast<quarn_uint64>(Support::EncodingInfo::GetMaxCodeUnitsPerCodePoint(encoding)) *
                                  Support::EncodingInfo::GetNumBytesInCodeUnit(encoding) * in_columnSize);
        }
        else if (MetaTypes()->IsBinaryType(type))
        {
            // Octets of binary values join end to end when concatenated, while a set operation
            // keeps the longer of the two.
            octets = MetaIsSetOperation(in_operatorId)
                         ? std::max(in_left->GetOctetLength(), in_right->GetOctetLength())
                         : MetaSaturate(static_cast<quarn_uint64>(in_left->GetOctetLength()) + in_right->GetOctetLength());
        }
        else if (MetaTypes()->IsIntervalType(type))
        {
            octets = 34;
        }
        else
        {
            switch (type)
            {
                case SQL_BIT:
                case SQL_TINYINT: octets = 1; break;
                case SQL_SMALLINT: octets = 2; break;
                case SQL_INTEGER:
                case SQL_REAL: octets = 4; break;
                case SQL_FLOAT:
                case SQL_DOUBLE: octets = 8; break;
                case SQL_BIGINT: octets = 20; break;
                case SQL_NUMERIC:
                // The two extra octets hold the sign and the decimal point: DECIMAL(10,2) needs
                // 12, as in -12345678.90. Clamping at 0 keeps a negative precision from turning
                // into a huge unsigned length.
                case SQL_DECIMAL: octets = static_cast<quarn_uint32>(std::max<quarn_int32>(0, io_result->GetPrecision() + 2)); break;
                case SQL_DATE:
                case SQL_TIME:
                case SQL_TYPE_DATE:
                case SQL_TYPE_TIME: octets = 6; break;
                case SQL_TIMESTAMP:
                case SQL_TYPE_TIMESTAMP:
                case SQL_GUID: octets = 16; break;
                default:
                    // A type with no known octet length is an error naming the type, unlike
                    // CalcColumnSize, which answers 0.
                    QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SQL_TYPE,
                                                 Support::LocalizableStringVecBuilder(3)
                                                     .AddParameter(MetaTypes()->GetStringForSqlType(type))
                                                     .AddParameter(__FILE__)
                                                     .AddParameter(Support::NumberConverter::ConvertInt32ToWString(__LINE__))
                                                     .GetParameters()));
            }
        }
        io_result->SetOctetLength(octets);
    }

    // Merges the descriptions of two operands so that the result promises no more than both of
    // them do. The type and sign do not influence it, and the collation part is handed to
    // CoerceCollationMetadata at the end.
    void AEMetadataUtils::CoerceNullabilityAndSearchability(quarn_int32 in_operatorId, quarn_int16 in_sqlType, bool in_isSigned,
                                                            const DSI::DSIColumnMetadata* in_left,
                                                            const DSI::DSIColumnMetadata* in_right,
                                                            DSI::DSIColumnMetadata* io_result)
    {
        (void)in_sqlType;
        (void)in_isSigned;
        if ((nullptr == in_left) || (nullptr == in_right) || (nullptr == io_result))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Read both before writing: the result may be the left operand.
        const quarn_int32 n1 = in_left->m_nullable, n2 = in_right->m_nullable;
        const quarn_int32 s1 = in_left->m_searchable, s2 = in_right->m_searchable;
        const quarn_int32 u1 = in_left->m_updatable, u2 = in_right->m_updatable;
        // Either side having one of these attributes is enough for the result to have it.
        const bool autoUnique = in_left->m_autoUnique || in_right->m_autoUnique;
        const bool caseSensitive = in_left->m_caseSensitive || in_right->m_caseSensitive;
        io_result->m_autoUnique = autoUnique;
        io_result->m_caseSensitive = caseSensitive;
        // In ODBC terms nullable (1) beats unknown (2), which beats no nulls (0). A column without
        // nulls joined with one of unknown nullability is therefore unknown.
        io_result->m_nullable = ((1 == n1) || (1 == n2)) ? 1 : (((2 == n1) || (2 == n2)) ? 2 : 0);
        // The more restrictive side wins, which amounts to the smaller of the two values: a column
        // searchable with LIKE only (1) beside one searchable with everything except LIKE (2)
        // gives 1. Full searchability (3) needs both sides to have it.
        io_result->m_searchable = ((0 == s1) || (0 == s2))   ? 0
                                  : ((1 == s1) || (1 == s2)) ? 1
                                  : ((2 == s1) || (2 == s2)) ? 2
                                                             : 3;
        // Read-only (0) on either side makes the result read-only; failing that, unknown (2) wins
        // over writable (1).
        io_result->m_updatable = ((0 == u1) || (0 == u2)) ? 0 : (((2 == u1) || (2 == u2)) ? 2 : 1);
        // The collation fields of io_result have not been written up to here, so this call still
        // sees the left operand's own collation when both are one object.
        CoerceCollationMetadata(in_operatorId, in_left, in_right, io_result);
    }

    // Coercibility ranks the sides: 1 overrides everything else, 2 overrides 0, and 3 means no
    // collation. Conflicts between equals fail for two 1s and drop to 3 for two 2s. The operator
    // matters only when the outcome is 3.
    void AEMetadataUtils::CoerceCollationMetadata(quarn_int32 in_operatorId, const DSI::DSIColumnMetadata* in_left,
                                                  const DSI::DSIColumnMetadata* in_right, DSI::DSIColumnMetadata* io_result)
    {
        // Both sides must carry a collation object even when their coercibility would make it
        // irrelevant, because IsSameCollation is asked before the cases are told apart.
        if ((nullptr == in_left) || (nullptr == in_right) || (nullptr == io_result) ||
            (nullptr == in_left->m_collation.Get()) || (nullptr == in_right->m_collation.Get()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_int32 c1 = in_left->m_collatingCoercibility;
        const quarn_int32 c2 = in_right->m_collatingCoercibility;
        // Shared copies are taken because io_result may be the left operand; assigning its
        // collation at the end must not disturb the ones chosen from.
        const Support::SharedPtr<DSI::ICollation> left = in_left->m_collation;
        const Support::SharedPtr<DSI::ICollation> right = in_right->m_collation;
        const bool same = left->IsSameCollation(right.Get());
        quarn_int32 coercibility = 3;
        const Support::SharedPtr<DSI::ICollation>* chosen = nullptr;
        // Two sides of coercibility 0 do not conflict even if their collations differ: the left
        // one is taken.
        if ((0 == c1) && (0 == c2)) { coercibility = 0; chosen = &left; }
        else if ((0 == c1) && (2 == c2)) { coercibility = 2; chosen = &right; }
        else if ((2 == c1) && (0 == c2)) { coercibility = 2; chosen = &left; }
        else if ((2 == c1) && (2 == c2) && same) { coercibility = 2; chosen = &left; }
        else if ((1 == c1) && (1 == c2))
        {
            // Two collations of coercibility 1 cannot override one another, so a mismatch is an
            // error for every operator, not just for comparisons.
            if (!same)
            {
                MetaRaiseIncompatibleCollations();
            }
            coercibility = 1;
            chosen = &left;
        }
        else if (1 == c1) { coercibility = 1; chosen = &left; }
        else if (1 == c2) { coercibility = 1; chosen = &right; }
        if (3 == coercibility)
        {
            // Implicit ones that differ, or no collation on one side: the
            // result has none, which a comparison cannot work with.
            if (QR_OP_COMPARISON == in_operatorId)
            {
                MetaRaiseIncompatibleCollations();
            }
            // Only the coercibility is written; the collation pointer of the result stays as it
            // was, so readers must look at the coercibility before using it.
            io_result->m_collatingCoercibility = 3;
            return;
        }
        io_result->m_collatingCoercibility = coercibility;
        io_result->m_collation = *chosen;
    }

    // Picks the type in which two operands are compared, then sizes it to cover both. It sees
    // types only, so it cannot take account of the digits in a literal; the overload for
    // expressions adds that.
    Support::AutoPtr<Support::SqlTypeMetadata> AEMetadataUtils::CoerceTypeMetadataForComparison(
        const Support::SqlTypeMetadata* in_left, const Support::SqlTypeMetadata* in_right, bool in_leftIsCharLiteral,
        bool in_rightIsCharLiteral)
    {
        if ((nullptr == in_left) || (nullptr == in_right))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_int16 leftType = in_left->GetSqlType();
        const quarn_int16 rightType = in_right->GetSqlType();
        AESemantics::ValidatePredicateOperands(leftType, rightType, AE_PREDICATE_COMPARISON, true);
        quarn_int16 type = 0;
        // The operand whose type the comparison takes when the other is text.
        const Support::SqlTypeMetadata* typed = nullptr;
        // With exactly one character literal the other operand's type decides: a DATE against
        // '2020-01-01' is compared as DATE. With two literals, or none, the type comes from the
        // rules below.
        if (in_leftIsCharLiteral && !in_rightIsCharLiteral)
        {
            type = rightType;
            typed = in_right;
        }
        else if (in_rightIsCharLiteral && !in_leftIsCharLiteral)
        {
            type = leftType;
            typed = in_left;
        }
        else if (MetaTypes()->IsBinaryType(leftType) && MetaTypes()->IsBinaryType(rightType))
        {
            // Two binary values compare as bytes, in the wider of their types.
            type = ((SQL_LONGVARBINARY == leftType) || (SQL_LONGVARBINARY == rightType))
                       ? static_cast<quarn_int16>(SQL_LONGVARBINARY)
                       : (((SQL_VARBINARY == leftType) || (SQL_VARBINARY == rightType))
                              ? static_cast<quarn_int16>(SQL_VARBINARY)
                              : static_cast<quarn_int16>(SQL_BINARY));
        }
        else
        {
            type = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, in_left, in_right);
        }
        try
        {
            // The sign of the result depends on the chosen type and on both operands, not on the
            // left one alone.
            Support::AutoPtr<Support::SqlTypeMetadata> result =
                MetaNewType(type, AEUtils::IsResultUnsigned(type, in_left->IsUnsigned(), in_right->IsUnsigned()));
            // Approximate types without a custom subcode are complete as the factory makes them,
            // so no precision, scale or length is put on them.
            if (MetaTypes()->IsApproximateNumericType(type) && (0 == result->GetCustomTypeSubcode()))
            {
                return result;
            }
            if ((nullptr != typed) && result->IsTimeOrTimestampType())
            {
                // Text compared with a time or timestamp converts to that
                // type as it is: the text's length is no fractional precision.
                result->SetPrecision(typed->GetPrecision());
                result->SetScale(typed->GetScale());
                result->SetLengthOrIntervalPrecision(typed->GetLengthOrIntervalPrecision());
                return result;
            }
            const quarn_int16 precision = CalcMaxPrecision(type, in_left->GetPrecision(), in_right->GetPrecision());
            const quarn_int16 scale = CalcMaxScale(type, precision, in_left->GetScale(), in_right->GetScale());
            quarn_uint32 length = 0;
            if (MetaTypes()->IsIntervalType(type))
            {
                // Leading precisions are comparable only when they count the same unit. DAY with
                // precision 3 against DAY TO HOUR with precision 5 takes 5, while DAY against HOUR
                // takes the fixed 9.
                const bool sameLead = MetaTypes()->IsIntervalType(leftType) && MetaTypes()->IsIntervalType(rightType) &&
                                      (MetaLeadingIntervalType(leftType) == MetaLeadingIntervalType(rightType));
                length = sameLead ? std::max(in_left->GetLengthOrIntervalPrecision(), in_right->GetLengthOrIntervalPrecision())
                                  : 9;
            }
            else if (MetaTypes()->IsBinaryType(type))
            {
                // A text operand is measured in bytes first: 10 characters of encoding 1 count as
                // 20 and outweigh 15 binary bytes. Comparing the raw lengths would pick 15.
                length = std::max(MetaLengthInBytes(in_left), MetaLengthInBytes(in_right));
            }
            else
            {
                length = std::max(in_left->GetLengthOrIntervalPrecision(), in_right->GetLengthOrIntervalPrecision());
            }
            result->SetPrecision(precision);
            result->SetScale(scale);
            result->SetLengthOrIntervalPrecision(length);
            return result;
        }
        catch (const Support::ErrorException&)
        {
            // A pair the literal rule skipped reports as incompatible.
            AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, in_left, in_right);
            throw;
        }
    }

    // Adds to the type-based rule what the expressions reveal. An INTEGER column against '2.5' is
    // first typed INTEGER, which would lose the half; FitExactComparedType then makes it
    // DECIMAL(11,1), with 10 integer digits from the column and 1 fraction digit from the text.
    Support::AutoPtr<Support::SqlTypeMetadata> AEMetadataUtils::CoerceTypeMetadataForComparison(AEValueExpr* in_left,
                                                                                                AEValueExpr* in_right)
    {
        if ((nullptr == in_left) || (nullptr == in_right))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Support::AutoPtr<Support::SqlTypeMetadata> result = CoerceTypeMetadataForComparison(
            in_left->GetMetadata(), in_right->GetMetadata(), IsComparedAsCharacterLiteral(in_left),
            IsComparedAsCharacterLiteral(in_right));
        FitExactComparedType(result, {ComparedOperand{in_left->GetMetadata(), in_left},
                                      ComparedOperand{in_right->GetMetadata(), in_right}});
        return result;
    }

    // Gathers the most integer digits and the largest scale over all operands and, where needed,
    // replaces io_type with a DECIMAL holding both. Integer types are kept while every operand
    // allows it, and types that are neither integer nor exact return untouched.
    void AEMetadataUtils::FitExactComparedType(Support::AutoPtr<Support::SqlTypeMetadata>& io_type,
                                               const std::vector<ComparedOperand>& in_operands)
    {
        QUARN_ASSERT(!io_type.IsNull());
        const quarn_int16 type = io_type->GetSqlType();
        const bool integer = MetaIsInteger(type);
        if (!integer && !MetaIsExactNumeric(type))
        {
            return;
        }
        // An exact type is always sized again, from the operands alone: the
        // one worked out takes the larger precision and the larger scale,
        // which need not hold the integer digits of the other side (50
        // against DECIMAL(22,21)).
        bool exact = !integer;
        quarn_int32 digits = 0;
        quarn_int32 scale = 0;
        for (const ComparedOperand& operand : in_operands)
        {
            const Support::SqlTypeMetadata* operandType = operand.m_type;
            // An operand without a type has no say in the size.
            if (nullptr == operandType)
            {
                continue;
            }
            const quarn_int16 operandSqlType = operandType->GetSqlType();
            if (operandType->IsAnyCharacterType())
            {
                Support::TDWExactNumericType number;
                if (MetaCharLiteralNumber(operand.m_value, number))
                {
                    // Its own digits: '2.0' against an integer stays an
                    // integer comparison, '2.5' or '1e10' against an INTEGER
                    // does not.
                    const quarn_int32 own = MetaMinimalScale(number);
                    digits = std::max(digits, number.GetPrecision() - std::max(number.GetScale(), 0));
                    scale = std::max(scale, own);
                    // Besides a fraction, size alone can force the switch: '10000000000' has no
                    // fraction but lies outside INTEGER. An already exact type needs no such test.
                    exact = exact || (0 < own) || (integer && !MetaFitsInteger(number, *io_type));
                }
                else if ((nullptr == operand.m_value) || (AE_NT_VX_LITERAL != operand.m_value->GetNodeType()))
                {
                    // A marker, column or expression: its digits are known
                    // only row by row.
                    scale = std::max(scale, META_TEXT_SCALE);
                    exact = true;
                }
            }
            else if (MetaIsExactNumeric(operandSqlType) || MetaIsInteger(operandSqlType))
            {
                // An INTEGER beside DECIMAL(22,21) brings 10 integer digits and the decimal brings
                // 21 fraction digits, so DECIMAL(31,21) results. An INTEGER beside a text column
                // gets scale 64 and becomes DECIMAL(74,64).
                digits = std::max(digits, MetaIntegerDigits(operandType));
                scale = std::max<quarn_int32>(scale, MetaIsExactNumeric(operandSqlType) ? operandType->GetScale() : 0);
            }
        }
        // Every operand fits the integer type as it stands, so the cheaper integer comparison is
        // kept.
        if (!exact)
        {
            return;
        }
        // Integer digits come first and the scale gets the remainder: losing fraction digits blurs
        // a comparison, losing leading digits would break it.
        scale = std::min(scale, Support::TDWExactNumericType::MAX_NUMERIC_DIGITS - digits);
        // A DECIMAL, which holds what it is given: the values only need to
        // keep their digits at this scale to compare. A value may have more
        // digits than its type describes (a parameter's is whole whatever
        // precision and scale it is bound with, a decimal column's has its
        // own scale): each keeps all of them, as the comparison is by value.
        io_type = MetaNewType(SQL_DECIMAL, false);
        // Should the digits alone exceed the maximum, the scale above is negative and the sum
        // comes out at exactly the maximum, with the scale then set to 0. The lower bound of 1
        // covers operands that contributed no digits.
        io_type->SetPrecision(static_cast<quarn_int16>(
            std::clamp<quarn_int32>(digits + scale, 1, Support::TDWExactNumericType::MAX_NUMERIC_DIGITS)));
        io_type->SetScale(static_cast<quarn_int16>(std::max(scale, 0)));
        io_type->SetKeepsValueScale(true);
    }

    // Restores the metadata a predicate had before it was worked out again, provided both are the
    // same datetime type, so that its earlier precision survives. In every other case the new
    // metadata stays and in_before is released on return.
    void AEMetadataUtils::KeepSameDatetimeType(Support::AutoPtr<Support::SqlTypeMetadata> in_before,
                                               AEBooleanExpr* io_predicate)
    {
        QUARN_ASSERT(io_predicate);
        const Support::SqlTypeMetadata* now = io_predicate->GetMetadata();
        if (!in_before.IsNull() && (nullptr != now) && in_before->IsDatetimeType() &&
            (in_before->GetSqlType() == now->GetSqlType()))
        {
            // Detach passes ownership to the predicate; keeping it in the AutoPtr as well would
            // free it twice.
            io_predicate->SetMetadata(in_before.Detach());
        }
    }

    // Decides whether an operand yields to the other side's type in a comparison. Character string
    // literals and parameters of character type do; a column of character type does not.
    bool AEMetadataUtils::IsComparedAsCharacterLiteral(AEValueExpr* in_value)
    {
        QUARN_ASSERT(in_value);
        switch (in_value->GetNodeType())
        {
            case AE_NT_VX_LITERAL:
                return PS_LITERAL_CHAR_STR == in_value->GetAsLiteral()->GetLiteralType();
            case AE_NT_VX_PARAMETER:
                // A parameter counts by its current metadata, so the answer can change once the
                // parameter is given another type.
                return in_value->GetMetadata()->IsAnyCharacterType();
            default:
            {
                // MAX, MIN or a scalar sub-query of such a value is compared
                // as that value is: (SELECT MAX(?) ...) as the marker.
                AENode* deciding = AEParameter::DecidingValue(in_value);
                // The test against in_value stops the recursion when a value is its own deciding
                // value. No deciding value means an ordinary expression, compared by its own type.
                return (nullptr != deciding) && (deciding != in_value) &&
                       IsComparedAsCharacterLiteral(deciding->GetAsValueExpr());
            }
        }
    }

    // Derives the column type of a set operation in a fixed order: type from the lookup, precision
    // and scale, length, a possible change to a long type, and finally the octets. Each step uses
    // the results of the ones before.
    Support::AutoPtr<Support::SqlTypeMetadata> AEMetadataUtils::CoerceTypeMetadataSetOp(const Support::SqlTypeMetadata* in_left,
                                                                                        const Support::SqlTypeMetadata* in_right,
                                                                                        AELUTCode in_code)
    {
        if ((nullptr == in_left) || (nullptr == in_right) ||
            ((AE_LTC_UNION != in_code) && (AE_LTC_EXCEPT != in_code) && (AE_LTC_INTERSECT != in_code)))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_int32 operatorId = AESqlTypesLookupTable::LUTCodeToOperatorID(in_code);
        quarn_int16 type = AESqlTypesLookupTable::GetEntry(in_code, in_left, in_right);
        const bool isExact = MetaIsExactNumeric(type);
        const bool isCharacterOrBinary = MetaIsCharacter(type) || MetaTypes()->IsBinaryType(type);
        const bool isInterval = MetaTypes()->IsIntervalType(type);
        // Times and timestamps keep the finer fractional seconds of the two:
        // a precision of 0 would cut the fractions off every value.
        const bool hasFraction =
            (SQL_TYPE_TIME == type) || (SQL_TIME == type) || (SQL_TYPE_TIMESTAMP == type) || (SQL_TIMESTAMP == type);
        quarn_int16 precision = 0;
        quarn_int16 scale = 0;
        if (isExact)
        {
            // DECIMAL(10,2) and DECIMAL(8,4) become DECIMAL(12,4) here, enough for the integer
            // digits of one and the fraction of the other.
            const ExactResultType fitted = CalcExactResultType(operatorId, in_left->GetPrecision(), in_right->GetPrecision(),
                                                               in_left->GetScale(), in_right->GetScale());
            precision = fitted.m_precision;
            scale = fitted.m_scale;
        }
        else if (isCharacterOrBinary || hasFraction)
        {
            precision = std::max(in_left->GetPrecision(), in_right->GetPrecision());
        }
        quarn_uint32 length = 0;
        if (SQL_NUMERIC == type)
        {
            // A negative precision would turn into an enormous unsigned length in the cast, so it
            // is refused first.
            if (0 > in_left->GetPrecision())
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            length = static_cast<quarn_uint32>(in_left->GetPrecision());
        }
        else if (isInterval)
        {
            // The length holds the leading-field precision of an interval and the precision its
            // fractional seconds; each takes the larger side independently.
            length = std::max(in_left->GetLengthOrIntervalPrecision(), in_right->GetLengthOrIntervalPrecision());
            precision = std::max(in_left->GetPrecision(), in_right->GetPrecision());
        }
        else
        {
            // The result counts as unsigned only if both sides are, which gives a BIGINT column
            // size of 20 instead of 19.
            const bool signedResult = !(in_left->IsUnsigned() && in_right->IsUnsigned());
            length = CalcColumnSize(type, signedResult, in_left->GetColumnSize(in_left->GetLengthOrIntervalPrecision()),
                                    in_right->GetColumnSize(in_right->GetLengthOrIntervalPrecision()), operatorId);
            // Text beyond 255 moves to the long type of its own width, narrow or wide: CHAR(200)
            // with VARCHAR(300) becomes LONGVARCHAR of 300, while exactly 255 stays. This has to
            // happen before the metadata is created, as the type is fixed then.
            if (255 < length)
            {
                if ((SQL_CHAR == type) || (SQL_VARCHAR == type)) type = SQL_LONGVARCHAR;
                else if ((SQL_WCHAR == type) || (SQL_WVARCHAR == type)) type = SQL_WLONGVARCHAR;
            }
        }
        // Integers of two unsigned operands stay unsigned: a signed result
        // could not hold their upper half.
        const bool isUnsigned = MetaTypes()->IsIntegerType(type) && in_left->IsUnsigned() && in_right->IsUnsigned();
        Support::AutoPtr<Support::SqlTypeMetadata> result = MetaNewType(type, isUnsigned);
        if (isExact)
        {
            result->SetPrecision(precision);
            result->SetScale(scale);
        }
        else if (isCharacterOrBinary || isInterval || hasFraction)
        {
            result->SetPrecision(precision);
        }
        result->SetLengthOrIntervalPrecision(length);
        // Comes after the precision is set, because the octets of an exact result are its
        // precision plus 2.
        CalcOctetLength(operatorId, length, in_left, in_right, result.Get());
        return result;
    }

    // Gives the handler the first word on the type. A null result means it has no opinion, or that
    // there is no handler, and the caller falls back to CoerceTypeMetadataSetOp.
    Support::AutoPtr<Support::SqlTypeMetadata> AEMetadataUtils::CoerceTypeMetadataSetOpDSII(
        ICoercionHandler* in_handler, const Support::SqlTypeMetadata* in_left, const Support::SqlTypeMetadata* in_right,
        quarn_uint32 in_leftColumnSize, quarn_uint32 in_rightColumnSize, quarn_int32 in_setOprID)
    {
        // Checked ahead of the handler, so a wrong operator is reported whether or not a handler
        // is present.
        if (!MetaIsSetOperation(in_setOprID))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (nullptr == in_handler)
        {
            return Support::AutoPtr<Support::SqlTypeMetadata>();
        }
        switch (in_setOprID)
        {
            case QR_OP_UNION: return in_handler->CoerceUnionType(in_left, in_right, in_leftColumnSize, in_rightColumnSize);
            case QR_OP_EXCEPT: return in_handler->CoerceExceptType(in_left, in_right, in_leftColumnSize, in_rightColumnSize);
            // INTERSECT is the one operator left after the check above.
            default: return in_handler->CoerceIntersectType(in_left, in_right, in_leftColumnSize, in_rightColumnSize);
        }
    }

    // Runs after the standard rules have filled io_result, so whatever the handler writes takes
    // precedence. Without a handler the standard description stands.
    void AEMetadataUtils::CoerceColumnMetadataSetOpDSII(ICoercionHandler* in_handler, const DSI::DSIColumnMetadata* in_left,
                                                        const DSI::DSIColumnMetadata* in_right, DSI::DSIColumnMetadata* io_result,
                                                        quarn_int32 in_setOprID)
    {
        if (!MetaIsSetOperation(in_setOprID))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (nullptr == in_handler)
        {
            return;
        }
        switch (in_setOprID)
        {
            case QR_OP_UNION: in_handler->CoerceUnionColumnMetadata(in_left, in_right, io_result); break;
            case QR_OP_EXCEPT: in_handler->CoerceExceptColumnMetadata(in_left, in_right, io_result); break;
            default: in_handler->CoerceIntersectColumnMetadata(in_left, in_right, io_result); break;
        }
    }

    // Folds any number of columns into one, left to right: the first two are combined, then that
    // result with the third, and so on. A single column comes back as a copy of itself, marked
    // unnamed.
    void AEMetadataUtils::CoerceMetadataForUnion(ICoercionHandler* in_handler, const std::vector<DSI::IColumn*>& in_resultSetColumn,
                                                 Support::AutoPtr<Support::SqlTypeMetadata>& out_metadata,
                                                 Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata)
    {
        if (in_resultSetColumn.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // All columns are checked before work starts, so a bad one in the middle cannot cut the
        // fold short.
        for (DSI::IColumn* column : in_resultSetColumn)
        {
            if ((nullptr == column) || (nullptr == column->GetMetadata()) || (nullptr == column->GetColumnMetadata()))
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }
        // The fold starts from clones, since the running type and description are changed at each
        // step and the source columns must not be.
        Support::AutoPtr<Support::SqlTypeMetadata> type(in_resultSetColumn[0]->GetMetadata()->Clone());
        Support::AutoPtr<DSI::DSIColumnMetadata> description(in_resultSetColumn[0]->GetColumnMetadata()->Clone());
        for (size_t i = 1; i < in_resultSetColumn.size(); ++i)
        {
            const Support::SqlTypeMetadata* next = in_resultSetColumn[i]->GetMetadata();
            Support::AutoPtr<Support::SqlTypeMetadata> combined;
            if (nullptr != in_handler)
            {
                combined = in_handler->CoerceUnionType(type.Get(), next, MetaOwnColumnSize(type.Get()), MetaOwnColumnSize(next));
            }
            // Each step asks the handler afresh, so one union may mix the handler's types with
            // standard ones.
            if (combined.IsNull())
            {
                combined = CoerceTypeMetadataSetOp(type.Get(), next, AE_LTC_UNION);
            }
            type = std::move(combined);
            // The description is updated in place, yet the handler must see the left side as it
            // was before this step, hence the copy.
            Support::AutoPtr<DSI::DSIColumnMetadata> before(description->Clone());
            Support::AutoPtr<DSI::DSIColumnMetadata> nextDescription(in_resultSetColumn[i]->GetColumnMetadata()->Clone());
            // Follows the replacement of the type, so that the length describes the combined type
            // and not the previous one.
            description->m_columnLength = MetaOwnColumnSize(type.Get());
            // The running description is both left operand and result here, which works because
            // the merge reads its inputs before it writes.
            CoerceNullabilityAndSearchability(QR_OP_UNION, type->GetSqlType(), !type->IsUnsigned(), description.Get(),
                                              nextDescription.Get(), description.Get());
            if (nullptr != in_handler)
            {
                in_handler->CoerceUnionColumnMetadata(before.Get(), nextDescription.Get(), description.Get());
            }
        }
        description->m_unnamed = true;
        // The outputs are assigned at the very end, so a failure in any step leaves the caller's
        // pointers as they were.
        out_metadata = std::move(type);
        out_columnMetadata = std::move(description);
    }

    // Builds the result columns of a two-sided set operation position by position. For each pair
    // the handler, then the standard rules, settle the type; the description starts from the left
    // column and is merged with the right one.
    Support::AutoPtr<DSI::DSIResultSetColumns> AEMetadataUtils::GetMetadataColsForSetOperation(
        ICoercionHandler* in_handler, AEQueryOperation* in_left, AEQueryOperation* in_right, AELUTCode in_code,
        QRSqlErrorType in_errorType, const std::vector<quarn_uint8>* in_nullSides)
    {
        // An incompatible pair fails inside the lookup, which names both
        // types; in_errorType is the caller's report for the same case.
        (void)in_errorType;
        if ((nullptr == in_left) || (nullptr == in_right) ||
            ((AE_LTC_UNION != in_code) && (AE_LTC_EXCEPT != in_code) && (AE_LTC_INTERSECT != in_code)))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint16 count = in_left->GetColumnCount();
        // Columns are paired by position, so both sides must have equally many.
        if (count != in_right->GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_int32 operatorId = AESqlTypesLookupTable::LUTCodeToOperatorID(in_code);
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            DSI::IColumn* left = in_left->GetColumn(i);
            DSI::IColumn* right = in_right->GetColumn(i);
            // The type (and size) of a NULL side is the other side's; its
            // description stays its own, since a column may describe itself
            // afresh on each request.
            const quarn_uint8 nullSide = ((nullptr != in_nullSides) && (i < in_nullSides->size())) ? (*in_nullSides)[i] : 0;
            // For NULL UNION an INTEGER column both typed pointers refer to the INTEGER column, so
            // the rules see two equal types and the NULL's own type cannot distort the result.
            DSI::IColumn* leftTyped = (SET_SIDE_LEFT_NULL == nullSide) ? right : left;
            DSI::IColumn* rightTyped = (SET_SIDE_RIGHT_NULL == nullSide) ? left : right;
            const Support::SqlTypeMetadata* leftType = leftTyped->GetMetadata();
            const Support::SqlTypeMetadata* rightType = rightTyped->GetMetadata();
            Support::AutoPtr<Support::SqlTypeMetadata> type =
                CoerceTypeMetadataSetOpDSII(in_handler, leftType, rightType, MetaHookSize(leftTyped->GetColumnSize()),
                                            MetaHookSize(rightTyped->GetColumnSize()), operatorId);
            if (type.IsNull())
            {
                type = CoerceTypeMetadataSetOp(leftType, rightType, in_code);
            }
            // Named and based as its first operand's column.
            Support::AutoPtr<DSI::DSIColumnMetadata> description(left->GetColumnMetadata()->Clone());
            MetaTakeBaseNames(left, *description);
            description->m_columnLength = MetaOwnColumnSize(type.Get());
            // Unlike the types, the descriptions come from the real left and right columns, a NULL
            // side included.
            CoerceNullabilityAndSearchability(operatorId, type->GetSqlType(), !type->IsUnsigned(), left->GetColumnMetadata(),
                                              right->GetColumnMetadata(), description.Get());
            CoerceColumnMetadataSetOpDSII(in_handler, left->GetColumnMetadata(), right->GetColumnMetadata(), description.Get(),
                                          operatorId);
            // Done after the merge and the handler, so neither can leave a column nullable in fact
            // but not in its description.
            if (0 != nullSide)
            {
                description->m_nullable = SQL_NULLABLE;
            }
            columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(std::move(type), std::move(description))));
        }
        return columns;
    }

    // Copies the chosen columns in the order of the indexes. An index given twice yields two
    // separate columns, and an empty list yields an empty set.
    Support::AutoPtr<DSI::DSIResultSetColumns> AEMetadataUtils::CreateColumnsFromIndexes(AEQueryOperation* in_operation,
                                                                                        const std::vector<quarn_uint16>& in_indexes)
    {
        if (nullptr == in_operation)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint16 count = in_operation->GetColumnCount();
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_uint16 index : in_indexes)
        {
            // An index out of range throws, and the columns gathered so far are released with
            // their AutoPtr, so no partial set reaches the caller.
            if (index >= count)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            columns->AddColumn(MetaSnapshotColumn(in_operation->GetColumn(index)));
        }
        return columns;
    }

    // A snapshot of all columns in their own order, made by passing the indexes 0 to count - 1 to
    // CreateColumnsFromIndexes.
    Support::AutoPtr<DSI::DSIResultSetColumns> AEMetadataUtils::CreateRelationalColumnMetadata(AEQueryOperation* in_operation)
    {
        if (nullptr == in_operation)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        std::vector<quarn_uint16> all(in_operation->GetColumnCount());
        for (size_t i = 0; i < all.size(); ++i)
        {
            // The count itself is a 16-bit number, so the cast cannot cut an index short.
            all[i] = static_cast<quarn_uint16>(i);
        }
        return CreateColumnsFromIndexes(in_operation, all);
    }
}
}
