// Helpers the value conversions share: the unsafe check of a result (errors
// thrown, warnings posted), the text of a leading interval field, the
// leading sign of numeric text, the approximate-number checks, and the
// per-column listener of the column-at-a-time fetch.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

#include <memory>
#include <set>
#include <utility>

#include "buf.h"

namespace Quarn
{
namespace Support
{
    class IWarningListener;

    /// Receives the outcomes of the conversions of one value or column.
    class IConversionListener
    {
    public:
        virtual ~IConversionListener() = default;
        virtual void Post(const ConversionResult& in_result) = 0;
    };

    class ConversionUtilities
    {
    public:
        ConversionUtilities() = delete;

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
        static std::unique_ptr<ConversionResult> GetSecondsFraction(double in_value, quarn_int16 in_fractionalPrecision,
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
        void AddWarningRow() { m_warningRows.insert(*m_currentRow); }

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
