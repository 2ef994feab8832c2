// AEScalarFnMetadataFactory: the result type, the column description and the
// argument types of every built-in scalar function, by function id.
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <limits>

#include "AEScalarFnArgHelpers.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "Support/AttributeData.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    using namespace ScalarFnArgs;

namespace
{
    /// The longest length of a character result; sums saturate at it.
    constexpr quarn_uint32 QR_MAX_CHARACTER_LENGTH = 2147483647u;

    /// The operator ids of the column-attribute merge for CONCAT and INSERT.
    constexpr quarn_int32 QR_OP_CONCAT_COLUMNS = 4;
    constexpr quarn_int32 QR_OP_INSERT_COLUMNS = 5;

    /// The type code that is no SQL type (a hook decided the operands' type).
    constexpr quarn_int16 QR_NO_SQL_TYPE = -999;

    bool IsWideCode(quarn_int16 in_sqlType)
    {
        return (SQL_WCHAR == in_sqlType) || (SQL_WVARCHAR == in_sqlType) || (SQL_WLONGVARCHAR == in_sqlType);
    }

    quarn_uint32 SaturatingSum(quarn_uint32 in_left, quarn_uint32 in_right)
    {
        const quarn_uint64 sum = static_cast<quarn_uint64>(in_left) + in_right;
        return (sum > QR_MAX_CHARACTER_LENGTH) ? QR_MAX_CHARACTER_LENGTH : static_cast<quarn_uint32>(sum);
    }

    /// A copy of the description (a default one when the operand has none),
    /// sized to in_size.
    DSI::DSIColumnMetadata* CopyColumnSized(DSI::DSIColumnMetadata* in_column, quarn_uint32 in_size)
    {
        DSI::DSIColumnMetadata* copy = (nullptr == in_column) ? new DSI::DSIColumnMetadata() : in_column->Clone();
        copy->m_columnLength = in_size;
        return copy;
    }

    /// A description of text that no argument gave: coercibility 0.
    DSI::DSIColumnMetadata* NewOwnColumn(quarn_uint32 in_size)
    {
        DSI::DSIColumnMetadata* column = new DSI::DSIColumnMetadata();
        column->m_collatingCoercibility = 0;
        column->m_columnLength = in_size;
        return column;
    }

    ICoercionHandler* HandlerOf(DSIExtDataEngineContext* in_context)
    {
        QUARN_ASSERT(in_context);
        return in_context->GetCustomBehaviorProvider()->GetCoercionHandler();
    }

    /// The digits of an exact result, and the type a numeric function
    /// reads a value of no known digits as (a text that is no literal, a
    /// marker not yet bound): wide enough for what a decimal column holds.
    constexpr quarn_int16 QR_MAX_RESULT_DIGITS = 38;
    constexpr quarn_int16 QR_WIDE_EXACT_SCALE = 10;
    constexpr quarn_int16 QR_DOUBLE_EXACT_SCALE = 17;

    Support::SqlTypeMetadata* NewWideExactMetadata()
    {
        Support::SqlTypeMetadata* metadata = NewMetadata(SQL_DECIMAL);
        metadata->SetPrecision(QR_MAX_RESULT_DIGITS);
        metadata->SetScale(QR_WIDE_EXACT_SCALE);
        return metadata;
    }

    /// The operand's type for a numeric function that keeps exact numbers
    /// exact: a number's own type; text known before it runs (a literal, a
    /// marker's bound text) as the number it writes, typed as the literal
    /// of those characters is (text that is no number refused there and
    /// then, as the value would be); other text (a column) as a
    /// wide DECIMAL that reads every digit of its value, held to the
    /// result's type by the function as a decimal column's value is;
    /// anything else as DOUBLE (the argument checks refuse what is no
    /// number).
    Support::SqlTypeMetadata* TextAsExactMetadata(AEValueExpr* in_operand)
    {
        Support::SqlTypeMetadata* metadata = GetOperandMetadata(in_operand);
        if ((nullptr == metadata) || !metadata->IsAnyCharacterType() || IsUntypedParameter(in_operand))
        {
            return MakeNumericResultMetadata(metadata);
        }
        quarn_wstring text;
        if (GetKnownText(in_operand, text))
        {
            return NewExactMetadataOfText(text);
        }
        Support::SqlTypeMetadata* wide = NewWideExactMetadata();
        wide->SetKeepsValueScale(true);
        return wide;
    }

    /// An exact numeric or integer type as the exact type of its digits.
    Support::SqlTypeMetadata* NewExactMetadataOf(const Support::SqlTypeMetadata& in_metadata)
    {
        if (in_metadata.IsExactNumericType())
        {
            return in_metadata.Clone();
        }
        Support::SqlTypeMetadata* exact = NewMetadata(SQL_DECIMAL);
        // 20 digits hold every 64-bit integer, an unsigned one too.
        exact->SetPrecision(static_cast<quarn_int16>(std::clamp<quarn_int32>(in_metadata.GetPrecision(), 1, 20)));
        exact->SetScale(0);
        return exact;
    }

    /// The integer type of one more digit than in_metadata's, of its
    /// signedness: SMALLINT for TINYINT, INTEGER for SMALLINT, BIGINT for
    /// INTEGER, and DECIMAL(20,0) for a BIGINT (any other type as it is).
    Support::SqlTypeMetadata* NewOneDigitWiderInteger(const Support::SqlTypeMetadata& in_metadata)
    {
        const bool isUnsigned = in_metadata.IsUnsigned();
        quarn_int16 wider = SQL_DECIMAL;
        switch (in_metadata.GetSqlType())
        {
            case SQL_TINYINT: wider = SQL_SMALLINT; break;
            case SQL_SMALLINT: wider = SQL_INTEGER; break;
            case SQL_INTEGER: wider = SQL_BIGINT; break;
            case SQL_BIGINT: break;
            default: return in_metadata.Clone();
        }
        if (SQL_DECIMAL == wider)
        {
            // 20 digits hold the carry of either BIGINT: the signed one's 19
            // digits and one more, and the unsigned one's 20, whose largest
            // value rounds to no 21st digit.
            Support::SqlTypeMetadata* exact = NewMetadata(SQL_DECIMAL);
            exact->SetPrecision(20);
            exact->SetScale(0);
            return exact;
        }
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            wider, isUnsigned, Support::TDW_BUFFER_OWNED);
    }

    /// The value of an unsigned integer literal of at most nine digits
    /// (a count of characters), else in_otherwise.
    quarn_uint32 LiteralCountOf(AEValueExpr* in_operand, quarn_uint32 in_otherwise)
    {
        if (!IsLiteral(in_operand) || (PS_LITERAL_USINT != in_operand->GetAsLiteral()->GetLiteralType()))
        {
            return in_otherwise;
        }
        const quarn_wstring& text = in_operand->GetAsLiteral()->GetLiteralValue();
        if ((0 == text.GetLength()) || (9 < text.GetLength()))
        {
            return in_otherwise;
        }
        quarn_uint32 value = 0;
        for (quarn_int32 i = 0; i < text.GetLength(); ++i)
        {
            const char16_t c = text.GetConstBuffer()[i];
            if ((c < u'0') || (u'9' < c))
            {
                return in_otherwise;
            }
            value = value * 10 + static_cast<quarn_uint32>(c - u'0');
        }
        return std::max<quarn_uint32>(value, 1);
    }

    /// TextAsExactMetadata, a marker not yet bound read as a wide DECIMAL.
    Support::SqlTypeMetadata* ExactOperandMetadata(AEValueExpr* in_operand)
    {
        return IsUntypedParameter(in_operand) ? NewWideExactMetadata() : TextAsExactMetadata(in_operand);
    }

    [[noreturn]] void ThrowInvalidFnName(const quarn_wstring& in_fnName)
    {
        QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SCALAR_FN_NAME, QRV_LOCALIZABLE_STRING_VEC1(in_fnName)));
    }

    /// The text of a literal the function-call builder always supplies (a
    /// type name, a field, an interval keyword).
    const quarn_wstring& KeywordTextOf(AEValueExpr* in_argument)
    {
        if (!IsLiteral(in_argument))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return in_argument->GetAsLiteral()->GetLiteralValue();
    }

    /// The characters after the first "." (0 without one).
    quarn_int16 DigitsAfterFirstDot(quarn_wstring in_text, bool in_trim)
    {
        if (in_trim)
        {
            in_text.Trim();
        }
        const quarn_int32 dot = in_text.Find(quarn_wstring(u"."));
        if (dot < 0)
        {
            return 0;
        }
        const quarn_int32 digits = in_text.GetLength() - dot - 1;
        return static_cast<quarn_int16>(std::min<quarn_int32>(digits, std::numeric_limits<quarn_int16>::max()));
    }

    /// The most digits an interval's leading field, or any fraction of a
    /// second, has.
    constexpr quarn_int16 QR_MAX_DATETIME_PRECISION = 9;

    bool HasSecondsField(quarn_int16 in_sqlType)
    {
        return (SQL_INTERVAL_SECOND == in_sqlType) || (SQL_INTERVAL_DAY_TO_SECOND == in_sqlType) ||
               (SQL_INTERVAL_HOUR_TO_SECOND == in_sqlType) || (SQL_INTERVAL_MINUTE_TO_SECOND == in_sqlType);
    }

    /// A type parameter of CAST or CONVERT: a positive integer text that
    /// must fit the field it sets; out of range is the type-parameter error.
    quarn_uint32 TypeParameterOf(AEValueExpr* in_argument, quarn_uint32 in_maximum, const quarn_wstring& in_fnName)
    {
        const quarn_wstring& text = KeywordTextOf(in_argument);
        quarn_uint64 value = 0;
        bool valid = (0 < text.GetLength());
        const char16_t* digits = text.GetConstBuffer();
        for (quarn_int32 i = 0; valid && (i < text.GetLength()); ++i)
        {
            const char16_t c = digits[i];
            valid = (c >= u'0') && (c <= u'9');
            value = value * 10 + static_cast<quarn_uint64>(c - u'0');
            valid = valid && (value <= in_maximum);
        }
        if (!valid)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_TYPE_PARAM_FOR_CAST_OR_CONVERT,
                                         QRV_LOCALIZABLE_STRING_VEC2(text, in_fnName)));
        }
        return static_cast<quarn_uint32>(value);
    }
}

    void AEScalarFnMetadataFactory::MakeNewMetadata(DSIExtDataEngineContext* in_context,
                                                    const quarn_wstring& in_fnName,
                                                    QRScalarFnId in_fnId,
                                                    AEValueList* in_arguments,
                                                    TypePtr& out_scalarMetadata,
                                                    ColumnPtr& out_columnMetadata,
                                                    AESqlTypeMetadataList& out_argsMetadata)
    {
        QUARN_ASSERT(out_argsMetadata.empty());
        QUARN_ASSERT(out_scalarMetadata.IsNull());
        QUARN_ASSERT(out_columnMetadata.IsNull());
        AEScalarFnMetadataFactory factory(in_context);
        factory.MakeNewMetadata(in_fnName, in_fnId, in_arguments, out_scalarMetadata, out_columnMetadata,
                                out_argsMetadata);
    }

    void AEScalarFnMetadataFactory::MakeNewMetadata(const quarn_wstring& in_fnName,
                                                    QRScalarFnId in_fnId,
                                                    AEValueList* in_arguments,
                                                    TypePtr& out_result,
                                                    ColumnPtr& out_column,
                                                    AESqlTypeMetadataList& out_args)
    {
        if (static_cast<quarn_uint32>(in_fnId) > static_cast<quarn_uint32>(QR_FN_UPPER))
        {
            ThrowInvalidFnName(in_fnName);
        }
        auto fixed = [&](quarn_int16 in_result, std::initializer_list<quarn_int16> in_args) {
            out_result.Reset(NewMetadata(in_result));
            for (quarn_int16 type : in_args)
            {
                out_args.emplace_back(NewMetadata(type));
            }
        };
        auto characterOfFirst = [&](const quarn_wstring& in_name) {
            CheckNumArgs(in_arguments, 1, in_name);
            quarn_int16 type = 0;
            quarn_uint32 length = 0;
            GetTypeAndLength(ArgumentOf(in_arguments, 0), type, length);
            out_result.Reset(NewMetadata(SQL_INTEGER));
            out_args.emplace_back(MakeCharacterResultMetadata(type, length));
        };

        switch (in_fnId)
        {
            case QR_FN_ASCII:
                characterOfFirst(quarn_wstring(u"ASCII"));
                return;
            case QR_FN_LENGTH:
                characterOfFirst(quarn_wstring(u"LENGTH"));
                return;
            case QR_FN_CHAR:
                fixed(SQL_CHAR, {SQL_INTEGER});
                out_result->SetOctetLength(1);
                out_result->SetLengthOrIntervalPrecision(1);
                return;
            case QR_FN_CONCAT:
                MakeNewMetadataConcat(in_arguments, out_result, out_column, out_args);
                return;
            case QR_FN_INSERT:
                MakeNewMetadataInsert(in_arguments, out_result, out_column, out_args);
                return;
            case QR_FN_LCASE:
            case QR_FN_LOWER:
                MakeNewMetadataLCase(in_arguments, in_fnName, out_result, out_column, out_args);
                return;
            case QR_FN_UCASE:
            case QR_FN_UPPER:
                MakeNewMetadataFromString(in_arguments, 1, in_fnName, false, out_result, out_column, out_args);
                return;
            case QR_FN_LTRIM:
                MakeNewMetadataFromString(in_arguments, 1, quarn_wstring(u"LTRIM"), false, out_result, out_column,
                                          out_args);
                return;
            case QR_FN_RTRIM:
                MakeNewMetadataFromString(in_arguments, 1, quarn_wstring(u"RTRIM"), false, out_result, out_column,
                                          out_args);
                return;
            case QR_FN_LEFT:
                MakeNewMetadataFromString(in_arguments, 2, quarn_wstring(u"LEFT"), false, out_result, out_column,
                                          out_args);
                return;
            case QR_FN_RIGHT:
                MakeNewMetadataFromString(in_arguments, 2, quarn_wstring(u"RIGHT"), false, out_result, out_column,
                                          out_args);
                return;
            case QR_FN_SUBSTRING2:
                MakeNewMetadataFromString(in_arguments, 2, quarn_wstring(u"SUBSTRING"), false, out_result, out_column,
                                          out_args);
                return;
            case QR_FN_SUBSTRING3:
                MakeNewMetadataFromString(in_arguments, 3, quarn_wstring(u"SUBSTRING"), false, out_result, out_column,
                                          out_args);
                return;
            case QR_FN_REPEAT:
                MakeNewMetadataFromString(in_arguments, 2, quarn_wstring(u"REPEAT"), true, out_result, out_column,
                                          out_args);
                return;
            case QR_FN_REPLACE:
                MakeNewMetadataReplace(in_arguments, out_result, out_column, out_args);
                return;
            case QR_FN_LOCATE2:
                MakeNewMetadataLocate(in_arguments, false, out_result, out_args);
                return;
            case QR_FN_LOCATE3:
                MakeNewMetadataLocate(in_arguments, true, out_result, out_args);
                return;
            case QR_FN_SOUNDEX:
                MakeNewMetadataSoundex(in_arguments, out_result, out_column, out_args);
                return;
            case QR_FN_SPACE:
                MakeNewMetadataSpace(out_result, out_column, out_args);
                return;
            case QR_FN_CURDATE:
            case QR_FN_CURRENT_DATE:
                fixed(SQL_TYPE_DATE, {});
                return;
            case QR_FN_CURTIME:
            case QR_FN_CURRENT_TIME:
                fixed(SQL_TYPE_TIME, {});
                return;
            case QR_FN_CURRENT_TIMESTAMP:
            case QR_FN_NOW:
                fixed(SQL_TYPE_TIMESTAMP, {});
                return;
            case QR_FN_CURRENT_TIME1:
                MakeNewMetadataCurrentTime(in_arguments, SQL_TYPE_TIME, out_result, out_args);
                return;
            case QR_FN_CURRENT_TIMESTAMP1:
                MakeNewMetadataCurrentTime(in_arguments, SQL_TYPE_TIMESTAMP, out_result, out_args);
                return;
            case QR_FN_DAYNAME:
            case QR_FN_MONTHNAME:
                MakeNewMetadataDayName(out_result, out_column, out_args);
                return;
            case QR_FN_DAYOFMONTH:
            case QR_FN_DAYOFWEEK:
            case QR_FN_DAYOFYEAR:
            case QR_FN_HOUR:
            case QR_FN_MINUTE:
            case QR_FN_MONTH:
            case QR_FN_QUARTER:
            case QR_FN_SECOND:
            case QR_FN_WEEK:
            case QR_FN_WEEK_ISO:
            case QR_FN_YEAR:
                fixed(SQL_INTEGER, {SQL_TYPE_TIMESTAMP});
                return;
            case QR_FN_EXTRACT:
                MakeNewMetadataExtract(in_arguments, out_result, out_args);
                return;
            case QR_FN_TIMESTAMPADD:
                MakeNewMetadataTimestampAdd(in_arguments, out_result, out_args);
                return;
            case QR_FN_TIMESTAMPDIFF:
                MakeNewMetadataTimestampDiff(in_arguments, out_result, out_args);
                return;
            case QR_FN_ABS:
                MakeNewMetadataNumeric(in_arguments, quarn_wstring(u"ABS"), false, false, out_result,
                                       out_args);
                return;
            case QR_FN_CEILING:
                MakeNewMetadataNumeric(in_arguments, quarn_wstring(u"CEILING"), false, true, out_result,
                                       out_args);
                return;
            case QR_FN_FLOOR:
                MakeNewMetadataNumeric(in_arguments, quarn_wstring(u"FLOOR"), false, true, out_result,
                                       out_args);
                return;
            case QR_FN_ROUND:
                MakeNewMetadataNumeric(in_arguments, quarn_wstring(u"ROUND"), true, true, out_result,
                                       out_args);
                return;
            case QR_FN_TRUNCATE:
                MakeNewMetadataNumeric(in_arguments, quarn_wstring(u"TRUNCATE"), true, false, out_result,
                                       out_args);
                return;
            case QR_FN_SIGN:
                MakeNewMetadataSign(in_arguments, out_result, out_args);
                return;
            case QR_FN_MOD:
                MakeNewMetadataMod(in_arguments, out_result, out_args);
                return;
            case QR_FN_POWER:
                MakeNewMetadataPower(out_result, out_args);
                return;
            case QR_FN_ACOS:
            case QR_FN_ASIN:
            case QR_FN_ATAN:
            case QR_FN_COS:
            case QR_FN_COT:
            case QR_FN_DEGREES:
            case QR_FN_EXP:
            case QR_FN_LOG:
            case QR_FN_LOG10:
            case QR_FN_RADIANS:
            case QR_FN_SIN:
            case QR_FN_SQRT:
            case QR_FN_TAN:
                fixed(SQL_DOUBLE, {SQL_DOUBLE});
                return;
            case QR_FN_ATAN2:
                fixed(SQL_DOUBLE, {SQL_DOUBLE, SQL_DOUBLE});
                return;
            case QR_FN_PI:
            case QR_FN_RAND0:
                fixed(SQL_DOUBLE, {});
                return;
            case QR_FN_RAND1:
                fixed(SQL_DOUBLE, {SQL_INTEGER});
                return;
            case QR_FN_DATABASE:
                MakeNewMetadataDatabase(out_result, out_column);
                return;
            case QR_FN_IFNULL:
                MakeNewMetadataIfNull(in_arguments, out_result, out_args);
                return;
            case QR_FN_NULL:
                MakeNewMetadataNull(out_result, out_column);
                return;
            case QR_FN_USER:
                MakeNewMetadataUser(out_result, out_column);
                return;
            case QR_FN_CONVERT:
                MakeNewMetadataConvert(in_arguments, out_result, out_column, out_args);
                return;
            case QR_FN_CAST:
                MakeNewMetadataCast(in_arguments, out_result, out_column, out_args);
                return;
        }
        ThrowInvalidFnName(in_fnName);
    }

    // ---- character functions ----

    void AEScalarFnMetadataFactory::MakeNewMetadataFromString(AEValueList* in_args, quarn_uint32 in_count,
                                                              const quarn_wstring& in_name, bool in_isRepeat,
                                                              TypePtr& out_result, ColumnPtr& out_column,
                                                              AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, in_count, in_name);
        AEValueExpr* string = ArgumentOf(in_args, 0);
        quarn_int16 type = 0;
        quarn_uint32 length = 0;
        GetTypeAndLength(string, type, length);
        quarn_uint32 resultLength =
            in_isRepeat ? ((length > 4096) ? QR_MAX_CHARACTER_LENGTH : 4096) : ResultTextLengthOf(string, length);
        if (IsUntypedParameter(string) && (2 == in_count) &&
            (in_name.IsEqual(quarn_wstring(u"LEFT"), false) || in_name.IsEqual(quarn_wstring(u"RIGHT"), false)))
        {
            // LEFT(?, 300) of a marker described 4000 long gives at most 300.
            resultLength = std::min(resultLength, LiteralCountOf(ArgumentOf(in_args, 1), resultLength));
        }
        out_result.Reset(MakeCharacterResultMetadata(type, resultLength));
        out_column.Reset(CopyColumnSized(GetOperandColumnMetadata(string), out_result->GetLengthOrIntervalPrecision()));
        out_args.emplace_back(MakeCharacterResultMetadata(type, length));
        for (quarn_uint32 i = 1; i < in_count; ++i)
        {
            out_args.emplace_back(NewMetadata(SQL_INTEGER));
        }
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataLCase(AEValueList* in_args, const quarn_wstring& in_fnName,
                                                         TypePtr& out_result, ColumnPtr& out_column,
                                                         AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 1, in_fnName);
        AEValueExpr* string = ArgumentOf(in_args, 0);
        if (IsParameter(string))
        {
            // A marker not yet bound gives as much as its description
            // admits, as UCASE's does; a bound one as long as its value is
            // as text (255 characters or its text's length where that is
            // longer, a number's display size), so that the result is
            // described after the execution as long as what it delivers.
            const quarn_uint32 length = TextLengthOf(string);
            const quarn_uint32 resultLength = ResultTextLengthOf(string, length);
            out_result.Reset(MakeCharacterResultMetadata(SQL_CHAR, resultLength));
            out_column.Reset(NewOwnColumn(resultLength));
            out_args.emplace_back(MakeCharacterResultMetadata(SQL_CHAR, length));
            return;
        }
        Support::SqlTypeMetadata* metadata = GetOperandMetadata(string);
        QUARN_ASSERT(metadata);
        const quarn_uint32 length = metadata->GetLengthOrIntervalPrecision();
        out_result.Reset(MakeCharacterResultMetadata(metadata->GetSqlType(), length));
        out_column.Reset(CopyColumnSized(GetOperandColumnMetadata(string), out_result->GetLengthOrIntervalPrecision()));
        // The argument keeps its own length, as UCASE's does: a fixed 256
        // would cut longer values before they are lowered.
        out_args.emplace_back(MakeCharacterResultMetadata(metadata->GetSqlType(), length));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataSoundex(AEValueList* in_args, TypePtr& out_result,
                                                           ColumnPtr& out_column, AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 1, quarn_wstring(u"SOUNDEX"));
        AEValueExpr* string = ArgumentOf(in_args, 0);
        quarn_int16 type = 0;
        quarn_uint32 length = 0;
        GetTypeAndLength(string, type, length);
        out_result.Reset(MakeCharacterResultMetadata(SQL_CHAR, 4));
        out_column.Reset(CopyColumnSized(GetOperandColumnMetadata(string), 4));
        out_args.emplace_back(MakeCharacterResultMetadata(type, length));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataSpace(TypePtr& out_result, ColumnPtr& out_column,
                                                         AESqlTypeMetadataList& out_args)
    {
        out_result.Reset(MakeCharacterResultMetadata(SQL_WCHAR, 256));
        // The node sizes the description from the result.
        out_column.Reset(NewOwnColumn(0));
        out_args.emplace_back(NewMetadata(SQL_INTEGER));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataConcat(AEValueList* in_args, TypePtr& out_result,
                                                          ColumnPtr& out_column, AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"CONCAT"));
        AEValueExpr* sides[2] = {ArgumentOf(in_args, 0), ArgumentOf(in_args, 1)};
        quarn_int16 types[2] = {0, 0};
        quarn_uint32 displays[2] = {0, 0};
        Support::SqlTypeMetadata* metadata[2] = {nullptr, nullptr};
        for (int i = 0; i < 2; ++i)
        {
            quarn_uint32 length = 0;
            GetTypeAndLength(sides[i], types[i], length);
            metadata[i] = sides[i]->GetMetadata();
            QUARN_ASSERT(metadata[i]);
            // A number, a date or a binary value counts with the characters
            // it needs as text.
            displays[i] = TextLengthOf(sides[i]);
        }
        const quarn_uint32 total =
            SaturatingSum(ResultTextLengthOf(sides[0], displays[0]), ResultTextLengthOf(sides[1], displays[1]));

        ICoercionHandler* hooks = HandlerOf(m_context);
        quarn_int16 resultType = (IsWideCode(types[0]) || IsWideCode(types[1])) ? SQL_WVARCHAR : SQL_VARCHAR;
        {
            TypePtr offered =
                hooks->CoerceOperandTypes(metadata[0], metadata[1], ColumnSizeOf(sides[0]), ColumnSizeOf(sides[1]));
            if (!offered.IsNull())
            {
                resultType = offered->GetSqlType();
            }
        }
        out_result.Reset(MakeCharacterResultMetadata(resultType, total));

        DSI::DSIColumnMetadata* left = sides[0]->GetColumnMetadata();
        DSI::DSIColumnMetadata* right = sides[1]->GetColumnMetadata();
        out_column.Reset(new DSI::DSIColumnMetadata());
        AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_CONCAT_COLUMNS, resultType, !out_result->IsUnsigned(),
                                                           left, right, out_column.Get());
        hooks->CoerceOperandColumnMetadata(left, right, out_column.Get());
        out_column->m_columnLength = out_result->GetLengthOrIntervalPrecision();

        out_args.emplace_back(MakeCharacterResultMetadata(resultType, displays[0]));
        out_args.emplace_back(MakeCharacterResultMetadata(resultType, displays[1]));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataInsert(AEValueList* in_args, TypePtr& out_result,
                                                          ColumnPtr& out_column, AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 4, quarn_wstring(u"INSERT"));
        AEValueExpr* string = ArgumentOf(in_args, 0);
        AEValueExpr* replacement = ArgumentOf(in_args, 3);
        quarn_int16 ignored = 0;
        quarn_uint32 stringLength = 0;
        quarn_uint32 replacementLength = 0;
        GetTypeAndLength(string, ignored, stringLength);
        GetTypeAndLength(replacement, ignored, replacementLength);
        Support::SqlTypeMetadata* stringType = string->GetMetadata();
        Support::SqlTypeMetadata* replacementType = replacement->GetMetadata();

        ICoercionHandler* hooks = HandlerOf(m_context);
        quarn_int16 resultType = 0;
        {
            TypePtr offered = hooks->CoerceOperandTypes(stringType, replacementType, ColumnSizeOf(string),
                                                        ColumnSizeOf(replacement));
            resultType = offered.IsNull() ? AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, stringType, replacementType)
                                          : offered->GetSqlType();
        }
        // The sum saturates as CONCAT's does: a wide result's octet length
        // must not wrap.
        out_result.Reset(MakeCharacterResultMetadata(
            resultType, SaturatingSum(ResultTextLengthOf(string, stringLength),
                                      ResultTextLengthOf(replacement, replacementLength))));

        DSI::DSIColumnMetadata* left = string->GetColumnMetadata();
        DSI::DSIColumnMetadata* right = replacement->GetColumnMetadata();
        out_column.Reset(new DSI::DSIColumnMetadata());
        AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_INSERT_COLUMNS, resultType, !out_result->IsUnsigned(),
                                                           left, right, out_column.Get());
        hooks->CoerceOperandColumnMetadata(left, right, out_column.Get());
        out_column->m_columnLength = out_result->GetLengthOrIntervalPrecision();

        out_args.emplace_back(MakeCharacterResultMetadata(resultType, stringLength));
        out_args.emplace_back(NewMetadata(SQL_INTEGER));
        out_args.emplace_back(NewMetadata(SQL_INTEGER));
        out_args.emplace_back(MakeCharacterResultMetadata(resultType, replacementLength));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataReplace(AEValueList* in_args, TypePtr& out_result,
                                                           ColumnPtr& out_column, AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 3, quarn_wstring(u"REPLACE"));
        AEValueExpr* arguments[3] = {ArgumentOf(in_args, 0), ArgumentOf(in_args, 1), ArgumentOf(in_args, 2)};
        Support::SqlTypeMetadata* metadata[3] = {nullptr, nullptr, nullptr};
        quarn_uint32 lengths[3] = {0, 0, 0};
        quarn_int16 types[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
        {
            metadata[i] = arguments[i]->GetMetadata();
            GetTypeAndLength(arguments[i], types[i], lengths[i]);
        }

        ICoercionHandler* hooks = HandlerOf(m_context);
        TypePtr offered = hooks->CoerceOperandTypes(metadata[0], metadata[1], ColumnSizeOf(arguments[0]),
                                                    ColumnSizeOf(arguments[1]));
        out_column.Reset(new DSI::DSIColumnMetadata());
        quarn_int16 common = 0;
        if (offered.IsNull())
        {
            const quarn_int16 pair = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, metadata[0], metadata[1]);
            // Conflicting collations of the string and the searched text fail.
            AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_COMPARISON, pair, true,
                                                               arguments[0]->GetColumnMetadata(),
                                                               arguments[1]->GetColumnMetadata(), out_column.Get());
            common = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, pair,
                                                     metadata[0]->IsUnsigned() && metadata[1]->IsUnsigned(), types[2],
                                                     metadata[2]->IsUnsigned());
        }
        else
        {
            hooks->CoerceOperandColumnMetadata(arguments[0]->GetColumnMetadata(), arguments[1]->GetColumnMetadata(),
                                               out_column.Get());
            TypePtr again = hooks->CoerceOperandTypes(offered.Get(), metadata[2],
                                                      static_cast<quarn_uint32>(out_column->m_columnLength),
                                                      ColumnSizeOf(arguments[2]));
            // Without a second answer the hook's first type stands for the
            // pair; a code that is no SQL type would fail the lookup.
            common = again.IsNull() ? AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, offered->GetSqlType(),
                                                                      offered->IsUnsigned(), types[2],
                                                                      metadata[2]->IsUnsigned())
                                    : again->GetSqlType();
        }
        const bool isLong = (lengths[0] > 4096) || (lengths[1] > 4096) || (lengths[2] > 4096);
        const quarn_int16 family = IsWideCode(common) ? SQL_WCHAR : SQL_CHAR;
        out_result.Reset(MakeCharacterResultMetadata(family, isLong ? QR_MAX_CHARACTER_LENGTH : 4096));
        out_column->m_columnLength = out_result->GetLengthOrIntervalPrecision();
        for (int i = 0; i < 3; ++i)
        {
            // Each argument becomes text of the result's form (a pair that
            // is no text, a number beside a text, would otherwise make wide
            // arguments of a narrow call) and as long as it needs.
            out_args.emplace_back(MakeCharacterResultMetadata(family, TextLengthOf(arguments[i])));
        }
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataLocate(AEValueList* in_args, bool in_withStart, TypePtr& out_result,
                                                          AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, in_withStart ? 3 : 2, quarn_wstring(u"LOCATE"));
        AEValueExpr* search = ArgumentOf(in_args, 0);
        AEValueExpr* string = ArgumentOf(in_args, 1);
        Support::SqlTypeMetadata* searchType = search->GetMetadata();
        Support::SqlTypeMetadata* stringType = string->GetMetadata();
        quarn_int16 common = QR_NO_SQL_TYPE;
        {
            TypePtr offered = HandlerOf(m_context)->CoerceOperandTypes(searchType, stringType, ColumnSizeOf(search),
                                                                       ColumnSizeOf(string));
            if (offered.IsNull())
            {
                common = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, searchType, stringType);
            }
        }
        quarn_int16 ignored = 0;
        quarn_uint32 searchLength = 0;
        quarn_uint32 stringLength = 0;
        GetTypeAndLength(search, ignored, searchLength);
        GetTypeAndLength(string, ignored, stringLength);
        out_result.Reset(NewMetadata(SQL_INTEGER));
        out_args.emplace_back(MakeCharacterResultMetadata(common, searchLength));
        out_args.emplace_back(MakeCharacterResultMetadata(common, stringLength));
        if (in_withStart)
        {
            out_args.emplace_back(NewMetadata(SQL_INTEGER));
        }
    }

    // ---- numeric functions ----

    void AEScalarFnMetadataFactory::MakeNewMetadataNumeric(AEValueList* in_args, const quarn_wstring& in_name,
                                                           bool in_withDigits, bool in_carries, TypePtr& out_result,
                                                           AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, in_withDigits ? 2 : 1, in_name);
        // A marker not yet bound is described as a wide exact number, so
        // that a client binding what it is told sends no floating point;
        // bound, it is of its bound type (a double stays one), so that
        // ROUND(?, 1) bound with a decimal rounds exactly as the decimal
        // literal does.
        out_result.Reset(ExactOperandMetadata(ArgumentOf(in_args, 0)));
        const bool integerCarries = in_withDigits && in_carries && out_result->IsIntegerType();
        if (integerCarries)
        {
            // ROUND(127, -1) is 130: an integer rounded to tens or beyond
            // may carry past its type's largest value, so it is read and
            // answered one digit wider, as the literal of its value is.
            out_result.Reset(NewOneDigitWiderInteger(*out_result));
        }
        out_args.emplace_back(out_result->Clone());
        // The argument reads a column's text whole; the result is held to
        // what it describes.
        out_result->SetKeepsValueScale(false);
        // CEILING and FLOOR answer a whole number: the fraction digits they
        // keep are zeros, and the carry's digit may take the place of one of
        // them past 38 digits (CEILING of a DECIMAL(38,38) is 1). ROUND
        // keeps every fraction digit it may answer.
        const bool answersWhole = in_carries && !in_withDigits;
        if (in_carries && !integerCarries && out_result->IsExactNumericType() &&
            (answersWhole || (out_result->GetPrecision() < QR_MAX_RESULT_DIGITS)))
        {
            // Rounding up may carry into a new digit: ROUND(9.5, 0) is 10,
            // CEILING(0.5) 1, FLOOR(-0.5) -1 (the wider integer type of an
            // integer already has the room).
            out_result->SetPrecision(static_cast<quarn_int16>(out_result->GetPrecision() + 1));
        }
        if (in_withDigits || in_carries)
        {
            // A rounded value is an exact result like any other, CEILING's
            // and FLOOR's as ROUND's: never wider than 38 digits, its
            // integer digits keeping their room.
            LimitExactResultMetadata(*out_result);
        }
        if (in_withDigits)
        {
            out_args.emplace_back(NewMetadata(SQL_INTEGER));
        }
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataSign(AEValueList* in_args, TypePtr& out_result,
                                                        AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 1, quarn_wstring(u"SIGN"));
        // The sign of an integer or a floating-point value is of its type;
        // of an exact number (text and an unbound marker read as one) a
        // SMALLINT: -1, 0 or 1 fit no DECIMAL(2,2).
        out_args.emplace_back(ExactOperandMetadata(ArgumentOf(in_args, 0)));
        out_result.Reset(out_args.back()->IsExactNumericType() ? NewMetadata(SQL_SMALLINT) : out_args.back()->Clone());
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataMod(AEValueList* in_args, TypePtr& out_result,
                                                       AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"MOD"));
        AEValueExpr* dividend = ArgumentOf(in_args, 0);
        AEValueExpr* divisor = ArgumentOf(in_args, 1);
        if (IsUntypedParameter(dividend) && IsUntypedParameter(divisor))
        {
            out_result.Reset(NewMetadata(SQL_BIGINT));
            out_args.emplace_back(NewMetadata(SQL_BIGINT));
            out_args.emplace_back(NewMetadata(SQL_BIGINT));
            return;
        }
        TypePtr left(TextAsExactMetadata(dividend));
        TypePtr right(TextAsExactMetadata(divisor));
        TypePtr offered = HandlerOf(m_context)->CoerceOperandTypes(
            left.Get(), right.Get(), left->GetColumnSize(left->GetLengthOrIntervalPrecision()),
            right->GetColumnSize(right->GetLengthOrIntervalPrecision()));
        if (!offered.IsNull())
        {
            out_result = std::move(offered);
        }
        else
        {
            const quarn_int16 type = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, left.Get(), right.Get());
            out_result.Reset(NewMetadata(type));
            out_result->SetUnsigned(left->IsUnsigned() && right->IsUnsigned());
            if ((SQL_NUMERIC == type) || (SQL_DECIMAL == type))
            {
                // The remainder is smaller than either operand: it has the
                // integer digits of the narrower one and the larger scale,
                // at most 38 digits, its integer digits keeping their room.
                // Each operand is read with its own digits, so that no
                // fraction of either is lost on the way.
                const quarn_int32 scale = std::max<quarn_int32>(left->GetScale(), right->GetScale());
                const quarn_int32 whole = std::max<quarn_int32>(
                    0, std::min<quarn_int32>(left->GetPrecision() - left->GetScale(),
                                             right->GetPrecision() - right->GetScale()));
                const quarn_int32 kept = std::min<quarn_int32>(scale, std::max<quarn_int32>(0, QR_MAX_RESULT_DIGITS - whole));
                out_result->SetPrecision(static_cast<quarn_int16>(std::max<quarn_int32>(1, whole + kept)));
                out_result->SetScale(static_cast<quarn_int16>(kept));
                out_args.emplace_back(NewExactMetadataOf(*left));
                out_args.emplace_back(NewExactMetadataOf(*right));
                return;
            }
        }
        out_args.emplace_back(out_result->Clone());
        out_args.emplace_back(out_result->Clone());
    }

    bool AEScalarFnMetadataFactory::IsPowerExponentFloat() const
    {
        const Support::AttributeData* property =
            (nullptr == m_context) ? nullptr : m_context->GetProperty(DSIEXT_DATAENGINE_CHECK_SCALAR_ARGUMENTS);
        return (nullptr != property) && EqualsIgnoringAsciiCase(property->GetWStringValue(), u"Y");
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataPower(TypePtr& out_result, AESqlTypeMetadataList& out_args)
    {
        out_result.Reset(NewMetadata(SQL_DOUBLE));
        out_args.emplace_back(NewMetadata(SQL_DOUBLE));
        out_args.emplace_back(NewMetadata(IsPowerExponentFloat() ? SQL_DOUBLE : SQL_INTEGER));
    }

    // ---- date and time functions ----

    void AEScalarFnMetadataFactory::MakeNewMetadataCurrentTime(AEValueList* in_args, quarn_int16 in_sqlType,
                                                               TypePtr& out_result, AESqlTypeMetadataList& out_args)
    {
        QUARN_ASSERT(0 < CountOf(in_args));
        AEValueExpr* precision = ArgumentOf(in_args, 0);
        out_result.Reset(NewMetadata(in_sqlType));
        if (HasDirectLiteralChild(precision))
        {
            const quarn_int32 digits = GetIntegerLiteralValue(precision);
            out_result->SetPrecision(static_cast<quarn_int16>(
                std::clamp<quarn_int32>(digits, std::numeric_limits<quarn_int16>::min(), std::numeric_limits<quarn_int16>::max())));
        }
        else
        {
            out_result->SetPrecision(9);
        }
        out_args.emplace_back(NewMetadata(SQL_INTEGER));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataDayName(TypePtr& out_result, ColumnPtr& out_column,
                                                           AESqlTypeMetadataList& out_args)
    {
        out_result.Reset(MakeCharacterResultMetadata(SQL_WCHAR, 64));
        out_column.Reset(NewOwnColumn(64));
        out_args.emplace_back(NewMetadata(SQL_TYPE_TIMESTAMP));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataExtract(AEValueList* in_args, TypePtr& out_result,
                                                           AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"EXTRACT"));
        const bool isSecond = EqualsIgnoringAsciiCase(KeywordTextOf(ArgumentOf(in_args, 0)), u"SECOND");
        out_result.Reset(NewMetadata(isSecond ? SQL_NUMERIC : SQL_INTEGER));
        out_args.emplace_back(MakeCharacterResultMetadata(SQL_CHAR, 256));

        AEValueExpr* source = ArgumentOf(in_args, 1);
        Support::SqlTypeMetadata* metadata = source->GetMetadata();
        QUARN_ASSERT(metadata);
        if (metadata->IsIntervalType())
        {
            out_args.emplace_back(metadata->Clone());
            if (isSecond && HasSecondsField(metadata->GetSqlType()))
            {
                const quarn_int16 fraction = metadata->GetPrecision();
                const quarn_int32 whole = (SQL_INTERVAL_SECOND == metadata->GetSqlType())
                                              ? static_cast<quarn_int16>(metadata->GetLengthOrIntervalPrecision())
                                              : 2;
                out_result->SetScale(fraction);
                out_result->SetPrecision(static_cast<quarn_int16>(fraction + whole));
            }
            return;
        }
        if (metadata->IsDatetimeType())
        {
            const quarn_int16 type = metadata->GetSqlType();
            if ((SQL_TYPE_TIMESTAMP == type) || (SQL_TIMESTAMP == type))
            {
                out_args.emplace_back(metadata->Clone());
            }
            else
            {
                out_args.emplace_back(MakeTimestampMetadata());
                out_args.back()->SetPrecision(metadata->GetPrecision());
            }
            if (isSecond)
            {
                out_result->SetScale(metadata->GetPrecision());
                out_result->SetPrecision(static_cast<quarn_int16>(metadata->GetPrecision() + 2));
            }
            return;
        }
        if (metadata->IsAnyCharacterType())
        {
            out_args.emplace_back(MakeTimestampMetadata());
            out_args.back()->SetPrecision(9);
            if (isSecond)
            {
                if (IsLiteral(source))
                {
                    const quarn_int16 digits = DigitsAfterFirstDot(source->GetAsLiteral()->GetLiteralValue(), false);
                    out_result->SetScale(digits);
                    out_result->SetPrecision(static_cast<quarn_int16>(digits + 2));
                    out_args.back()->SetPrecision(digits);
                }
                else
                {
                    out_result->SetScale(9);
                    out_result->SetPrecision(11);
                }
            }
            return;
        }
        QR_THROW(QRSqlErrorException(
            QR_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN,
            QRV_LOCALIZABLE_STRING_VEC3(quarn_wstring(Support::SqlDataTypeUtilities::GetSqlTypeName(metadata->GetSqlType())),
                                        quarn_wstring(u"2"), quarn_wstring(u"EXTRACT"))));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataTimestampAdd(AEValueList* in_args, TypePtr& out_result,
                                                                AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 3, quarn_wstring(u"TIMESTAMPADD"));
        const quarn_wstring& keyword = KeywordTextOf(ArgumentOf(in_args, 0));
        if (!IsTimestampIntervalKeyword(keyword))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_FIRST_ARG_FOR_TSADD));
        }
        out_result.Reset(MakeTimestampMetadata());
        AEValueExpr* timestamp = ArgumentOf(in_args, 2);
        Support::SqlTypeMetadata* metadata = timestamp->GetMetadata();
        QUARN_ASSERT(metadata);
        // A timestamp has at most 9 fractional digits; the precision of a
        // value of another type (a number's digits) must not be taken for them.
        quarn_int16 precision = std::clamp<quarn_int16>(metadata->GetPrecision(), 0, 9);
        if (EqualsIgnoringAsciiCase(keyword, u"SQL_TSI_FRAC_SECOND"))
        {
            out_result->SetPrecision(9);
        }
        else
        {
            if (HasDirectLiteralChild(timestamp))
            {
                (void)GetTimestampLiteralValue(timestamp);
                const quarn_wstring& text = LiteralTextOf(timestamp);
                const quarn_int32 dot = text.FindLast(quarn_wstring(u"."));
                if (dot >= 0)
                {
                    precision = static_cast<quarn_int16>(text.GetLength() - dot - 1);
                }
            }
            out_result->SetPrecision(precision);
        }
        out_args.emplace_back(MakeCharacterResultMetadata(SQL_CHAR, 256));
        out_args.emplace_back(NewMetadata(SQL_BIGINT));
        out_args.emplace_back(MakeTimestampMetadata());
        out_args.back()->SetPrecision(precision);
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataTimestampDiff(AEValueList* in_args, TypePtr& out_result,
                                                                 AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 3, quarn_wstring(u"TIMESTAMPDIFF"));
        if (!IsTimestampIntervalKeyword(KeywordTextOf(ArgumentOf(in_args, 0))))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_FIRST_ARG_FOR_TSDIFF));
        }
        out_result.Reset(NewMetadata(SQL_BIGINT));
        out_args.emplace_back(MakeCharacterResultMetadata(SQL_CHAR, 256));
        for (int i = 0; i < 2; ++i)
        {
            out_args.emplace_back(MakeTimestampMetadata());
            out_args.back()->SetPrecision(9);
        }
    }

    // ---- CAST and CONVERT ----

    quarn_int16 AEScalarFnMetadataFactory::LookupCastTypeName(const quarn_wstring& in_name)
    {
        quarn_int16 code = (nullptr == m_context) ? 0 : m_context->GetDataTypeForTypeName(in_name);
        if (0 == code)
        {
            code = QRGetSqlTypeForTypeName(in_name);
        }
        if (0 == code)
        {
            code = QRGetSqlTypeForOdbcTypeName(in_name);
        }
        return code;
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataCast(AEValueList* in_args, TypePtr& out_result,
                                                        ColumnPtr& out_column, AESqlTypeMetadataList& out_args)
    {
        CheckMinNumArgs(in_args, 2, quarn_wstring(u"CAST"));
        CheckMaxNumArgs(in_args, 4, quarn_wstring(u"CAST"));
        const quarn_wstring& name = KeywordTextOf(ArgumentOf(in_args, 1));
        const quarn_int16 code = LookupCastTypeName(name);
        if (0 == code)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SQL_TYPE_SPECIFIED, QRV_LOCALIZABLE_STRING_VEC1(name)));
        }
        MakeTargetTypeMetadata(code, quarn_wstring(u"CAST"), in_args, out_result, out_column, out_args);
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataConvert(AEValueList* in_args, TypePtr& out_result,
                                                           ColumnPtr& out_column, AESqlTypeMetadataList& out_args)
    {
        CheckMinNumArgs(in_args, 2, quarn_wstring(u"CONVERT"));
        CheckMaxNumArgs(in_args, 4, quarn_wstring(u"CONVERT"));
        const quarn_int16 code = QRGetSqlTypeForOdbcTypeName(KeywordTextOf(ArgumentOf(in_args, 1)));
        if (0 == code)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SECOND_ARG_FOR_CONVERT));
        }
        MakeTargetTypeMetadata(code, quarn_wstring(u"CONVERT"), in_args, out_result, out_column, out_args);
    }

    void AEScalarFnMetadataFactory::MakeTargetTypeMetadata(quarn_int16 in_targetType, const quarn_wstring& in_fnName,
                                                           AEValueList* in_args,
                                                           TypePtr& out_result, ColumnPtr& out_column,
                                                           AESqlTypeMetadataList& out_args)
    {
        out_result.Reset(NewMetadata(in_targetType));
        Support::SqlTypeMetadata* target = out_result.Get();
        if ((0 == target->GetCustomTypeSubcode()) && target->IsApproximateNumericType())
        {
            out_args.emplace_back(target->Clone());
            out_args.emplace_back(MakeCharacterResultMetadata(SQL_CHAR, 256));
            return;
        }
        AEValueExpr* value = ArgumentOf(in_args, 0);
        Support::SqlTypeMetadata* source = value->GetMetadata();
        QUARN_ASSERT(source);

        // Length.
        if ((target->IsAnyCharacterType() && source->IsAnyCharacterType()) ||
            (target->IsBinaryType() && source->IsBinaryType()))
        {
            target->SetLengthOrIntervalPrecision(source->GetLengthOrIntervalPrecision());
        }
        else
        {
            target->SetLengthOrIntervalPrecision(target->IsIntervalType() ? 9 : 256);
        }

        // Fraction and scale from a literal source; an integer has no digits
        // after the point, whatever its source had.
        AELiteral* literal = HasDirectLiteralChild(value) ? LookThroughMinus(value)->GetAsLiteral() : nullptr;
        const bool hasSeconds = HasSecondsField(target->GetSqlType());
        const bool hasScale = !target->IsIntegerType() && (SQL_BIT != target->GetSqlType());
        if ((nullptr != literal) && (PS_LITERAL_CHAR_STR == literal->GetLiteralType()))
        {
            const quarn_int16 digits = DigitsAfterFirstDot(literal->GetLiteralValue(), true);
            if (target->IsDatetimeType() || hasSeconds)
            {
                // A text of more fraction digits than any type holds is a
                // value its conversion refuses (as the same text bound to a
                // marker is), not a type the statement asked for.
                target->SetPrecision(std::min<quarn_int16>(digits, QR_MAX_DATETIME_PRECISION));
            }
            else if (hasScale)
            {
                target->SetScale(digits);
            }
        }
        else if ((nullptr != literal) && AEUtils::IsTypeNumeric(source) && !(SQL_BIT == source->GetSqlType()) &&
                 ((SQL_NUMERIC == in_targetType) || (SQL_DECIMAL == in_targetType)))
        {
            literal->UpdateSqlType(in_targetType);
            target->SetScale(value->GetMetadata()->GetScale());
        }
        else if (target->IsDatetimeType() || hasSeconds)
        {
            target->SetPrecision(9);
        }
        else if (target->IsExactNumericType() && (2 == CountOf(in_args)) && !IsUntypedParameter(value) &&
                 (source->IsApproximateNumericType() || source->IsAnyCharacterType()))
        {
            // A double or a text has no scale of its own: a bare DECIMAL of
            // one keeps the fraction digits a double's shortest decimal
            // needs (17 significant digits), of a text those of a decimal
            // column's room, as the literal of the same value keeps its own
            // (CAST(? AS DECIMAL) bound as the double 123.456 is 123.456).
            target->SetScale(source->IsApproximateNumericType() ? QR_DOUBLE_EXACT_SCALE : QR_WIDE_EXACT_SCALE);
        }
        else if (!target->IsIntervalType() && hasScale)
        {
            target->SetScale(source->GetScale());
        }

        // Type parameters: ranges are checked so that large values cannot
        // wrap into the fields they set.
        const quarn_uint32 count = CountOf(in_args);
        const quarn_wstring& caller = in_fnName;
        if (target->IsCharacterOrBinaryType())
        {
            if (count >= 3)
            {
                AEValueExpr* length = ArgumentOf(in_args, 2);
                const quarn_uint32 named = TypeParameterOf(length, std::numeric_limits<quarn_uint32>::max(), caller);
                if (0 == named)
                {
                    // No value is cut to nothing: a length of 0 would mean
                    // "no length" and hand the value back whole.
                    QR_THROW(QRSqlErrorException(QR_ERR_INVALID_TYPE_PARAM_FOR_CAST_OR_CONVERT,
                                                 QRV_LOCALIZABLE_STRING_VEC2(KeywordTextOf(length), caller)));
                }
                target->SetLengthOrIntervalPrecision(named);
            }
            if (target->IsAnyCharacterType())
            {
                out_column.Reset(source->IsAnyCharacterType() ? CopyColumnSized(GetOperandColumnMetadata(value),
                                                                                 target->GetLengthOrIntervalPrecision())
                                                              : NewOwnColumn(target->GetLengthOrIntervalPrecision()));
            }
        }
        else if (target->IsIntervalType())
        {
            // The precisions the type names: its conversion refuses a value
            // of more leading digits (22015) and keeps at most the fraction
            // digits named.
            if (count >= 3)
            {
                target->SetLengthOrIntervalPrecision(
                    TypeParameterOf(ArgumentOf(in_args, 2), QR_MAX_DATETIME_PRECISION, caller));
            }
            if ((count >= 4) && hasSeconds)
            {
                target->SetPrecision(static_cast<quarn_int16>(
                    TypeParameterOf(ArgumentOf(in_args, 3), QR_MAX_DATETIME_PRECISION, caller)));
            }
        }
        else if ((Support::TDW_SQL_TYPE_TIME == target->GetTDWType()) ||
                 (Support::TDW_SQL_TYPE_TIMESTAMP == target->GetTDWType()))
        {
            // TIME(p) and TIMESTAMP(p): the fraction digits the type names,
            // whatever the value's own; its conversion cuts the rest.
            if (count >= 3)
            {
                target->SetPrecision(static_cast<quarn_int16>(
                    TypeParameterOf(ArgumentOf(in_args, 2), QR_MAX_DATETIME_PRECISION, caller)));
            }
        }
        else if (target->IsExactNumericType())
        {
            if (count >= 3)
            {
                target->SetPrecision(static_cast<quarn_int16>(
                    TypeParameterOf(ArgumentOf(in_args, 2), std::numeric_limits<quarn_int16>::max(), caller)));
            }
            if (4 == count)
            {
                target->SetScale(static_cast<quarn_int16>(
                    TypeParameterOf(ArgumentOf(in_args, 3), std::numeric_limits<quarn_int16>::max(), caller)));
            }
        }

        out_args.emplace_back(target->Clone());
        out_args.emplace_back(MakeCharacterResultMetadata(SQL_CHAR, 256));
    }

    // ---- NULL, IFNULL, DATABASE and USER ----

    void AEScalarFnMetadataFactory::MakeNewMetadataIfNull(AEValueList* in_args, TypePtr& out_result,
                                                          AESqlTypeMetadataList& out_args)
    {
        CheckNumArgs(in_args, 2, quarn_wstring(u"IFNULL"));
        Support::SqlTypeMetadata* first = ArgumentOf(in_args, 0)->GetMetadata();
        Support::SqlTypeMetadata* second = ArgumentOf(in_args, 1)->GetMetadata();
        QUARN_ASSERT(first && second);
        out_result = AEUtils::CloneMetadata(first);
        if (out_result->IsCharacterOrBinaryType() && second->IsCharacterOrBinaryType())
        {
            out_result->SetLengthOrIntervalPrecision(
                std::max(out_result->GetLengthOrIntervalPrecision(), second->GetLengthOrIntervalPrecision()));
        }
        out_args.emplace_back(out_result->Clone());
        out_args.emplace_back(out_result->Clone());
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataNull(TypePtr& out_result, ColumnPtr& out_column)
    {
        out_result.Reset(NewMetadata(SQL_WCHAR));
        out_result->SetOctetLength(CodeUnitWidth(out_result->GetEncoding()));
        out_result->SetLengthOrIntervalPrecision(1);
        out_column.Reset(NewOwnColumn(1));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataDatabase(TypePtr& out_result, ColumnPtr& out_column)
    {
        quarn_uint32 length = 0;
        if (nullptr != m_context)
        {
            const Support::AttributeData* limit = m_context->GetConnectionProperty(DSI::DSI_CONN_MAX_CATALOG_NAME_LEN);
            if (nullptr != limit)
            {
                length = limit->GetUInt16Value();
            }
        }
        if (0 == length)
        {
            length = 128;
        }
        out_result.Reset(MakeCharacterResultMetadata(SQL_WCHAR, length));
        out_column.Reset(NewOwnColumn(length));
    }

    void AEScalarFnMetadataFactory::MakeNewMetadataUser(TypePtr& out_result, ColumnPtr& out_column)
    {
        out_result.Reset(MakeCharacterResultMetadata(SQL_WCHAR, 128));
        out_column.Reset(NewOwnColumn(128));
    }
}
}
