// The helpers that the scalar-function metadata makers and validators share:
// argument counts, the operand accessors (each looking through one unary
// minus, so that "-5" reads as the literal -5), literal values, the common
// result types and the interval keywords of TIMESTAMPADD and TIMESTAMPDIFF.
// Internal to the factory's sources.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class AEValueExpr;
    class AEValueList;

namespace ScalarFnArgs
{
    using Support::quarn_wstring;

    /// The number of arguments; 0 for a call without a list.
    quarn_uint32 CountOf(AEValueList* in_arguments);

    /// Argument in_index (from 0); the list must hold it.
    AEValueExpr* ArgumentOf(AEValueList* in_arguments, quarn_uint32 in_index);

    /// "InvalidScalarFnArgCount" with the name unless the count is exactly,
    /// at least or at most in_count.
    void CheckNumArgs(AEValueList* in_arguments, quarn_uint32 in_count, const quarn_wstring& in_fnName);
    void CheckMinNumArgs(AEValueList* in_arguments, quarn_uint32 in_count, const quarn_wstring& in_fnName);
    void CheckMaxNumArgs(AEValueList* in_arguments, quarn_uint32 in_count, const quarn_wstring& in_fnName);

    /// The operand itself, or the operand of a unary minus over it.
    AEValueExpr* LookThroughMinus(AEValueExpr* in_operand);

    Support::SqlTypeMetadata* GetOperandMetadata(AEValueExpr* in_operand);
    DSI::DSIColumnMetadata* GetOperandColumnMetadata(AEValueExpr* in_operand);

    /// A dynamic parameter reads as CHAR of length 255.
    void GetTypeAndLength(AEValueExpr* in_operand, quarn_int16& out_sqlType, quarn_uint32& out_length);

    /// The characters of text a function's result has room for from the
    /// operand whose GetTypeAndLength length is in_length: that length, and
    /// for a marker not yet bound at least the length the marker itself is
    /// described with (the connection's text length).
    quarn_uint32 ResultTextLengthOf(AEValueExpr* in_operand, quarn_uint32 in_length);

    /// The characters the operand needs as text: a text's length (a
    /// marker's as GetTypeAndLength gives it), and the display size of a
    /// number, a date or a binary value (two hexadecimal digits a byte).
    quarn_uint32 TextLengthOf(AEValueExpr* in_operand);

    bool IsParameter(AEValueExpr* in_operand);

    /// A marker whose type is still the one inferred from its place (the
    /// statement is being prepared). Once the application has bound it, the
    /// marker is an operand of the bound type like any other: the literal
    /// of that type and the marker take one path.
    bool IsUntypedParameter(AEValueExpr* in_operand);
    bool IsLiteral(AEValueExpr* in_operand);

    /// A literal, or a unary minus over a literal.
    bool HasDirectLiteralChild(AEValueExpr* in_operand);

    /// The literal's text as written (for a negation, the child's, without the sign).
    const quarn_wstring& LiteralTextOf(AEValueExpr* in_operand);

    double GetDoubleLiteralValue(AEValueExpr* in_operand);
    quarn_int32 GetIntegerLiteralValue(AEValueExpr* in_operand);
    Support::TDWTimestamp GetTimestampLiteralValue(AEValueExpr* in_operand);

    Support::SqlTypeMetadata* NewMetadata(quarn_int16 in_sqlType);

    /// Text known before any row is read (a literal's, or a marker's bound
    /// value) read as a number of in_type into io_value, by the rule every
    /// reading of text as a number takes (Support's ConvertTextToNumber), so
    /// that the types worked out from the value and the value itself agree.
    /// What the reading refuses fails as it refuses it, a literal's text as a
    /// marker's: text that is no number with 22018, a value past the type
    /// (more than the 134 digits an exact number holds, a double's range)
    /// with 22003.
    void ReadKnownTextAsNumber(const quarn_wstring& in_text, const Support::SqlTypeMetadata& in_type, void* io_value);

    /// The exact type a known text writes (ReadKnownTextAsNumber refuses what
    /// it does not), typed as the numeric literal of its characters is: an
    /// integer's digits as the integer literal ('12' SMALLINT,
    /// '1234567890123456' BIGINT), others with their own digits and exponent
    /// ('1e30' DECIMAL(31,0), ' -0.25 ' DECIMAL(2,2)).
    Support::SqlTypeMetadata* NewExactMetadataOfText(const quarn_wstring& in_text);

    /// The text of a character operand known before any row is read: a
    /// character literal's, or the value a marker is bound with as text
    /// (the statement is being executed; the marker is then marked as
    /// typed by its value); false for any other operand.
    bool GetKnownText(AEValueExpr* in_operand, quarn_wstring& out_text);

    /// A copy of a numeric type (BIT included), else DOUBLE.
    Support::SqlTypeMetadata* MakeNumericResultMetadata(const Support::SqlTypeMetadata* in_metadata);

    /// An exact type of more than the 38 digits of an exact result made 38
    /// digits, as many of them before the point as it had (up to 38), the
    /// scale what is left; any other type unchanged.
    void LimitExactResultMetadata(Support::SqlTypeMetadata& io_metadata);

    /// VARCHAR (LONGVARCHAR above 4097) for a narrow character type, else
    /// WVARCHAR (WLONGVARCHAR above 4097): of the length for a wide character
    /// type, of 256 characters for any other type.
    Support::SqlTypeMetadata* MakeCharacterResultMetadata(quarn_int16 in_sqlType, quarn_uint32 in_length);

    Support::SqlTypeMetadata* MakeTimestampMetadata();

    bool IsTimestampIntervalKeyword(const quarn_wstring& in_text);

    /// ASCII letters compared without regard to case; nothing else folds.
    bool EqualsIgnoringAsciiCase(const quarn_wstring& in_left, const char16_t* in_right);

    /// The code units of one character of the encoding: 2 for UTF-16, 4 for UTF-32, else 1.
    quarn_uint32 CodeUnitWidth(quarn_int32 in_encoding);

    /// The value expression's column size, capped to 32 bits.
    quarn_uint32 ColumnSizeOf(AEValueExpr* in_operand);
}
}
}
