// Helpers the value conversions share: the unsafe check of a result (errors
// thrown, warnings posted), the text of a leading interval field, the
// leading sign of numeric text, the approximate-number checks, the per-column
// listener of the column-at-a-time fetch, and the pieces of the SQL-to-C
// routines that other directions reuse: bounded byte copies, integer text,
// ASCII into a wide encoding, numeric structures, transcoding between
// encodings, narrowing of wide text and the parsers of numeric text.
#pragma once

#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

#include <set>
#include <utility>

#include "buf.h"

struct tagSQL_NUMERIC_STRUCT;

namespace Quarn
{
namespace Support
{
    class IWarningListener;
    class IWideStreamConverter;
    class SqlData;
    struct TDWExactNumericType;
    struct TDWGuid;
    struct TDWTimestamp;

    /// Receives the outcomes of the conversions of one value or column.
    class IConversionListener
    {
    public:
        virtual ~IConversionListener() = default;
        virtual void Post(const ConversionResult& in_result) = 0;
    };

    /// Wide text narrowed to one byte per code unit, with a zero byte after
    /// it: short texts stay in the object, longer ones take one heap block.
    class AsciiBuffer
    {
    public:
        AsciiBuffer() = default;
        AsciiBuffer(const AsciiBuffer&) = delete;
        AsciiBuffer& operator=(const AsciiBuffer&) = delete;

        /// Room for in_size bytes (the text and its terminator).
        char* Prepare(quarn_size_t in_size);

        const char* GetText() const { return m_text; }
        /// Bytes of the text, without the terminator.
        quarn_int32 GetLength() const { return m_length; }
        void SetLength(quarn_int32 in_length) { m_length = in_length; }

    private:
        static constexpr quarn_size_t INLINE_SIZE = 256;
        char m_inline[INLINE_SIZE];
        AutoArrayPtr<char> m_heap;
        char* m_text = nullptr;
        quarn_int32 m_length = 0;
    };

    class ConversionUtilities
    {
    public:
        ConversionUtilities() = delete;

        // ---- bytes and text into application buffers ----

        /// The available bytes of the source (a negative length -L from -1 to
        /// -2147483642 stands for the first L bytes of a longer value) into
        /// the target, cut to the capacity at io_targetLength. Reports the
        /// available length; posts StrRightTrunc when bytes were cut or the
        /// value was partial. A null target only reports the length.
        static void CopyBytesWithTruncation(const void* in_source, const quarn_int32* in_sourceLength,
                                            void* io_target, quarn_int32* io_targetLength,
                                            IConversionListener* in_listener);

        /// The decimal text of an integer (no terminator) into at least 20
        /// bytes; returns the character count. The most negative value of
        /// each type is written without being negated.
        template <typename T>
        static quarn_int32 FormatInteger(T in_value, char* out_text);

        /// The decimal text and a terminator into a buffer of in_capacity
        /// bytes, never beyond it. True when both fit; otherwise
        /// NumericValOutOfRange/2 is posted and out_count is the characters
        /// placed (the capacity).
        template <typename T>
        static bool ConvertIntegerToChar(T in_value, char* io_buffer, quarn_int32 in_capacity, quarn_int32& out_count,
                                         IConversionListener* in_listener);

        /// The decimal text as code units of the encoding, within the capacity
        /// at io_targetLength; NumericValOutOfRange/2 when it does not fit.
        template <typename T>
        static void ConvertIntegerToWChar(T in_value, void* io_target, quarn_int32* io_targetLength,
                                          EncodingType in_encoding, IConversionListener* in_listener);

        /// Places each ASCII byte in one code unit of the encoding (with a
        /// zero unit when in_terminate); the capacity is the value at
        /// io_targetLength, which becomes the text's size without terminator.
        /// Returns true when the text did NOT fit (the whole capacity is then
        /// zeros), false when it was written or the target is null.
        static bool CopyAsciiToEncoding(const char* in_text, quarn_int32 in_count, void* io_target,
                                        quarn_int32* io_targetLength, EncodingType in_encoding, bool in_terminate);

        /// ASCII text into a character value of any encoding, one code unit
        /// per character (and a zero unit when in_nullTerminate): the value
        /// is sized for it and its converted length is the text's bytes.
        /// Returns true when the text did NOT fit.
        static bool ToUnicodeString(const char* in_source, quarn_int32 in_length, SqlData& io_target,
                                    bool in_nullTerminate);

        /// The value as an ODBC numeric structure of the precision and scale
        /// (into scratch when the target is null): NumericValOutOfRange (0
        /// positive, 1 negative) when it does not fit, FractionalTrunc (1
        /// positive, 0 negative) when digits beyond the scale were cut.
        static void ConvertExactNumericToSqlNumericStruct(const TDWExactNumericType& in_value,
                                                          tagSQL_NUMERIC_STRUCT* io_target, quarn_uint16 in_precision,
                                                          quarn_int16 in_scale, IConversionListener* in_listener);

        /// 0 or 1 into the target (null: results only): below 0 and from 2 on
        /// out of range, between them the bit and FractionalTrunc.
        static void ConvertExactNumericToBit(const TDWExactNumericType& in_value, quarn_uint8* io_target,
                                             IConversionListener* in_listener);

        /// The value with its fraction dropped, when it fits the type;
        /// otherwise NumericValOutOfRange (0 positive, 1 negative) and false.
        /// A dropped fraction is not reported here.
        static bool ConvertExactNumericToInt8(const TDWExactNumericType& in_value, IConversionListener* in_listener,
                                              quarn_int8& out_value);
        static bool ConvertExactNumericToUInt8(const TDWExactNumericType& in_value, IConversionListener* in_listener,
                                               quarn_uint8& out_value);
        static bool ConvertExactNumericToInt16(const TDWExactNumericType& in_value, IConversionListener* in_listener,
                                               quarn_int16& out_value);
        static bool ConvertExactNumericToUInt16(const TDWExactNumericType& in_value, IConversionListener* in_listener,
                                                quarn_uint16& out_value);
        static bool ConvertExactNumericToInt32(const TDWExactNumericType& in_value, IConversionListener* in_listener,
                                               quarn_int32& out_value);
        static bool ConvertExactNumericToUInt32(const TDWExactNumericType& in_value, IConversionListener* in_listener,
                                                quarn_uint32& out_value);
        static bool ConvertExactNumericToInt64(const TDWExactNumericType& in_value, IConversionListener* in_listener,
                                               quarn_int64& out_value);
        static bool ConvertExactNumericToUInt64(const TDWExactNumericType& in_value, IConversionListener* in_listener,
                                                quarn_uint64& out_value);

        // ---- date, time and GUID text ----
        // The value itself or its ODBC escape ("{d '...'}", "{t '...'}",
        // "{ts '...'}", "{guid '...'}", written exactly so). With in_cToSql a
        // dropped time part or fraction is DatetimeFieldOverflow (and a blank
        // text an invalid character value) where the SQL-to-C routines post
        // FractionalTrunc (and NumericValOutOfRange). True when the value was
        // stored.

        // ---- date-time values into text ----

        /// "yyyy-mm-dd" (with "-" before a negative year) and, when
        /// in_terminate, a zero byte. An invalid date posts
        /// DatetimeFieldOverflow, a capacity too small NumericValOutOfRange/2;
        /// false then, with nothing written.
        static bool ConvertDateToChar(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day, char* io_target,
                                      quarn_int32* io_targetLength, IConversionListener* in_listener,
                                      bool in_terminate);

        /// "hh:mm:ss[.f...]" with the fraction in in_precision digits; cut
        /// fraction digits post StrRightTrunc when one of them was not zero.
        static void ConvertTimeToChar(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second,
                                      quarn_uint32 in_fraction, quarn_int16 in_precision, char* io_target,
                                      quarn_int32* io_targetLength, IConversionListener* in_listener,
                                      bool in_keepFractionZero);

        /// "yyyy-mm-dd hh:mm:ss[.f...]", the same rules for the fraction;
        /// false after NumericValOutOfRange or DatetimeFieldOverflow.
        static bool ConvertTimestampToChar(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day,
                                           quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second,
                                           quarn_uint32 in_fraction, quarn_int16 in_precision, char* io_target,
                                           quarn_int32* io_targetLength, IConversionListener* in_listener,
                                           bool in_keepFractionZero);

        static bool ConvertCharToDate(const char* in_text, quarn_int32 in_length, bool in_cToSql,
                                      quarn_int16* out_year, quarn_uint16* out_month, quarn_uint16* out_day,
                                      IConversionListener* in_listener);

        static bool ConvertCharToTime(const char* in_text, quarn_int32 in_length, bool in_cToSql,
                                      quarn_int16 in_fractionalPrecision, quarn_uint16* out_hour,
                                      quarn_uint16* out_minute, quarn_uint16* out_second, quarn_uint32* out_fraction,
                                      IConversionListener* in_listener);

        static bool ConvertCharToTimestamp(const char* in_text, quarn_int32 in_length, bool in_cToSql,
                                           quarn_int16 in_fractionalPrecision, TDWTimestamp& out_timestamp,
                                           IConversionListener* in_listener);

        /// The GUID of the text; NumericValOutOfRange/2 when there is none.
        static bool ConvertCharToGuid(const char* in_text, quarn_int32 in_length, TDWGuid& out_guid,
                                      IConversionListener* in_listener);

        // ---- transcoding ----

        /// Text of one encoding into another through the cached stream
        /// converter (replaced when it was made for another pair), within
        /// in_capacity bytes. out_written gets the bytes written; out_total
        /// (when given) the bytes of the whole converted text, or
        /// 0x80000005 when that exceeds 32 bits. A cut text posts
        /// StrRightTrunc, or StrRightTruncErr with in_truncationIsError (the
        /// total is then not stored).
        static void ConvertCharBetweenEncodings(const void* in_source, quarn_int32 in_sourceLength,
                                                EncodingType in_sourceEncoding, void* io_target,
                                                quarn_int32 in_capacity, EncodingType in_targetEncoding,
                                                quarn_int32& out_written, quarn_int32* out_total,
                                                bool in_withTerminator, bool in_truncationIsError,
                                                AutoPtr<IWideStreamConverter>& io_cachedConverter,
                                                IConversionListener* in_listener);

        /// Narrows text to one byte per code unit (the low byte of each unit)
        /// for the parsers. False when a unit is 256 or more.
        static bool ConvertToAsciiBuffer(const void* in_source, quarn_int32 in_sourceLength,
                                         EncodingType in_sourceEncoding, AsciiBuffer& out_text);

        // ---- numeric text ----
        // The text is trimmed of spaces (0x20) only. The words INFINITY,
        // -INFINITY and NaN (and prefixes of the first two from three
        // letters) are out of range. With in_fractionIsError a dropped
        // fraction is StrRightTruncErr instead of FractionalTrunc. True when
        // out_value was stored (also after an overflow).

        static bool ConvertCharToInt8(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,
                                      quarn_int8* out_value, IConversionListener* in_listener);
        static bool ConvertCharToUInt8(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,
                                       quarn_uint8* out_value, IConversionListener* in_listener);
        static bool ConvertCharToInt16(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,
                                       quarn_int16* out_value, IConversionListener* in_listener);
        static bool ConvertCharToUInt16(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,
                                        quarn_uint16* out_value, IConversionListener* in_listener);
        static bool ConvertCharToInt32(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,
                                       quarn_int32* out_value, IConversionListener* in_listener);
        static bool ConvertCharToUInt32(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,
                                        quarn_uint32* out_value, IConversionListener* in_listener);
        static bool ConvertCharToInt64(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,
                                       quarn_int64* out_value, IConversionListener* in_listener);
        static bool ConvertCharToUInt64(const char* in_text, quarn_int32 in_length, bool in_fractionIsError,
                                        quarn_uint64* out_value, IConversionListener* in_listener);

        /// 0 or 1 into the target (null: results only). An empty text is
        /// out of range here.
        static void ConvertCharToBit(const char* in_text, quarn_int32 in_length, void* io_target,
                                     IConversionListener* in_listener);

        /// A double (in_isDouble) or a float into the target (null: results
        /// only); the capacity at in_targetLength must hold it.
        static void ConvertCharToDouble(const char* in_text, quarn_int32 in_length, void* io_target,
                                        const quarn_int32* in_targetLength, IConversionListener* in_listener,
                                        bool in_isDouble);
        static void ConvertWCharToDouble(const void* in_text, quarn_int32 in_length, void* io_target,
                                         const quarn_int32* in_targetLength, const EncodingType* in_encoding,
                                         IConversionListener* in_listener, bool in_isDouble);

        /// The exact value of the text; false after posting when it is none
        /// (a number of more than 134 digits is out of range). On success
        /// the pointers give the first and last character of the trimmed text.
        static bool ConvertCharToExactNumeric(const char* in_text, quarn_int32 in_length,
                                              TDWExactNumericType& out_value, IConversionListener* in_listener,
                                              const char** out_first, const char** out_last);

        /// The first unread byte of a buffer record and the number of unread bytes.
        static std::pair<const unsigned char*, quarn_size_t> GetRemainingBuffer(const buf& in_buffer)
        {
            return { in_buffer.data + in_buffer.get, in_buffer.put - in_buffer.get };
        }

        /// Check with the throw flag set: errors throw, warnings go to the listener.
        static void CheckConversionResultUnsafe(IWarningListener* in_warningListener, const ConversionResult* in_conversionResult,
                                         quarn_uint16 in_column, quarn_signed_native in_row);

        /// The decimal text of a leading interval field, right-aligned and
        /// NUL-terminated at the buffer's end; with in_pad padded with '0' to
        /// the leading precision ('-' in front). Returns the first character.
        static char* GetLeadingIntervalField(quarn_uint32 in_value, bool in_isNegative, quarn_uint32 in_leadingPrecision,
                                      char* io_buffer, quarn_uint16 in_bufferLength, bool in_pad);

        /// Skips blanks and one sign; false for '-'. The pointer and length move
        /// past what was consumed.
        static bool ParseLeadingSign(const char*& io_text, quarn_size_t& io_length);

        /// FRACTIONAL_TRUNCATION (info 1 for a non-negative value, 0 otherwise)
        /// when the double has a fractional part; null when it has none.
        static const ConversionResult* CheckIntegral(double in_value);

        /// Moves the fractional part of in_value, scaled to the fractional
        /// precision and truncated, into out_fraction; a truncation result
        /// when digits were lost.
        static AutoPtr<ConversionResult> GetSecondsFraction(double in_value, quarn_int16 in_fractionalPrecision,
                                                             quarn_uint32& out_fraction);

        /// The BIT value of a double; out-of-range and truncation outcomes go
        /// to the listener.
        static quarn_uint8 ConvertDoubleToBit(double in_value, IConversionListener* in_listener);
    };

    /// The conversion listener of one column of a column-at-a-time fetch: it
    /// posts every outcome to the receiving listener without throwing and
    /// remembers which rows had warnings and which had errors.
    class SqlToCBulkConversionListener : public IConversionListener
    {
    public:
        /// in_column is 0-based; the records carry the 1-based number.
        SqlToCBulkConversionListener(quarn_uint16 in_column, quarn_signed_native* in_currentRow,
                                     IWarningListener* in_warningListener);

        void Post(const ConversionResult& in_result) override;

        virtual quarn_signed_native* GetCurrentRowPointer() { return m_currentRow; }
        virtual void SetCurrentRow(quarn_signed_native in_row) { *m_currentRow = in_row; }
        virtual void Clear();

        /// Marks the current row as having a warning without a result.
        void AddWarningRow() { m_warningRows.emplace_hint(m_warningRows.end(), *m_currentRow); }
        /// Marks the current row as failed, for an error posted otherwise.
        void AddErrorRow() { m_errorRows.emplace_hint(m_errorRows.end(), *m_currentRow); }

        const std::set<quarn_signed_native>& GetWarningRows() const { return m_warningRows; }
        const std::set<quarn_signed_native>& GetErrorRows() const { return m_errorRows; }

    private:
        quarn_uint16 m_column;
        quarn_signed_native* m_currentRow;
        IWarningListener* m_warningListener;
        std::set<quarn_signed_native> m_warningRows;
        std::set<quarn_signed_native> m_errorRows;
    };
}
}
