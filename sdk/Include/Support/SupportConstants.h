// The shared constant texts of the Support layer and the typed-data layer.
//
// Each wide text is built once, on first use, and lives for the process:
// comparisons with fixed words and the assembly of connection strings use
// these prepared strings instead of building one per call.  Narrow texts are
// plain character arrays.  Nothing changes these objects after they exist.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support::Constants {

// Narrow texts.
inline constexpr char s_narrowInfinity[] = "INFINITY";
inline constexpr char s_narrowNegativeInfinity[] = "-INFINITY";
inline constexpr char s_narrowNaN[] = "NaN";
inline constexpr char s_disableOptimizedEncodingConverter[] = "DisableOptimizedEncodingConverter";
inline constexpr char s_defaultDriverManagerName[] = "Windows";
inline constexpr char s_defaultDriverManagerVersion[] = "Unknown";

// Wide texts: one accessor per text, each returning the shared instance.
#define QUARN_SUPPORT_WIDE_CONSTANTS(X)                                            \
    X(InvalidOperationKey, u"InvalidOperation")                                    \
    X(InvalidArgumentKey, u"InvalidArgument")                                      \
    X(FalseWord, u"false")                                                         \
    X(NoWord, u"no")                                                               \
    X(DoubleQuote, u"\"")                                                          \
    X(SingleQuote, u"'")                                                           \
    X(DriverKey, u"DRIVER")                                                        \
    X(DsnKey, u"DSN")                                                              \
    X(PathSeparator, u"/")                                                         \
    X(LogFileNumberSeparator, u".")                                                \
    X(EqualsSign, u"=")                                                            \
    X(Semicolon, u";")                                                             \
    X(OpenBrace, u"{")                                                             \
    X(CloseBrace, u"}")                                                            \
    X(Asterisk, u"*")                                                              \
    X(Colon, u":")                                                                 \
    X(Comma, u",")                                                                 \
    X(TraceQuote, u"\"")                                                           \
    X(TraceNullText, u"<NULL>")                                                    \
    X(WideInfinity, u"INFINITY")                                                   \
    X(WideNegativeInfinity, u"-INFINITY")                                          \
    X(WideNaN, u"NaN")                                                             \
    X(NumericValOutOfRangeKey, u"NumericValOutOfRange")                            \
    X(UnknownWord, u"Unknown")                                                     \
    X(TypeUnknownName, u"UNKNOWN")                                                 \
    X(CreateParamLength, u"length")                                                \
    X(CreateParamMaxLength, u"max length")                                         \
    X(CreateParamPrecision, u"precision")                                          \
    X(CreateParamPrecisionScale, u"precision,scale")                               \
    X(LiteralQuote, u"'")                                                          \
    X(BinaryLiteralPrefix, u"0x")

#define QUARN_DECLARE_WIDE_CONSTANT(name, text) const quarn_wstring& name();
QUARN_SUPPORT_WIDE_CONSTANTS(QUARN_DECLARE_WIDE_CONSTANT)
#undef QUARN_DECLARE_WIDE_CONSTANT

// The doubled quote of trace texts, made from the single one.
const quarn_wstring& TraceDoubledQuote();

// The copies of "=" and ";" that the connection-string builder appends.
const quarn_wstring& ConnStrEquals();
const quarn_wstring& ConnStrSeparator();

// An empty text, not a null one: the default of metadata builders.
const quarn_wstring& EmptyText();

// "-9223372036854775808", written by the number converter.
const quarn_wstring& Int64MinText();

// The ODBC names of the SQL data types ("SQL_BIGINT" ...) and the type names
// without the prefix ("BINARY" ..., "SBIGINT" ...), in the order the typed
// data layer lists them.
const quarn_wstring* GetSqlTypeNames(quarn_size_t& out_count);
const quarn_wstring* GetShortTypeNames(quarn_size_t& out_count);

} // namespace Quarn::Support::Constants

namespace Quarn::Support {

// The decimal text of the smallest signed 64-bit number.
const quarn_wstring& g_int64MinStr();

} // namespace Quarn::Support
