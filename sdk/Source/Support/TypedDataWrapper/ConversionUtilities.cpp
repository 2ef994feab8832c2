// The helpers the value conversions share, and the listener that collects
// the rows of a bulk conversion with warnings or errors.
#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

#include <cmath>

namespace Quarn
{
namespace Support
{
    void ConversionUtilities::CheckConversionResultUnsafe(IWarningListener* in_warningListener,
                                     const ConversionResult* in_conversionResult, quarn_uint16 in_column,
                                     quarn_signed_native in_row)
    {
        QUARN_ASSERT(in_warningListener);
        QUARN_ASSERT(in_conversionResult);
        in_conversionResult->Check(in_warningListener, in_column, in_row, true);
    }

    char* ConversionUtilities::GetLeadingIntervalField(quarn_uint32 in_value, bool in_isNegative, quarn_uint32 in_leadingPrecision,
                                  char* io_buffer, quarn_uint16 in_bufferLength, bool in_pad)
    {
        QUARN_ASSERT(io_buffer);
        QUARN_ASSERT(in_bufferLength >= 2);
        QUARN_ASSERT(in_leadingPrecision <= static_cast<quarn_uint32>(in_bufferLength - 2));

        char* first = NumberConverter::ConvertToString(in_value, in_bufferLength, io_buffer, true);
        const char* digitsEnd = io_buffer + in_bufferLength - 1;
        if (in_pad)
        {
            while (static_cast<quarn_uint32>(digitsEnd - first) < in_leadingPrecision)
            {
                *--first = '0';
            }
        }
        if (in_isNegative)
        {
            QUARN_ASSERT(first > io_buffer);
            *--first = '-';
        }
        return first;
    }

    bool ConversionUtilities::ParseLeadingSign(const char*& io_text, quarn_size_t& io_length)
    {
        while ((0 != io_length) && (' ' == *io_text))
        {
            ++io_text;
            --io_length;
        }
        if ((0 != io_length) && (('-' == *io_text) || ('+' == *io_text)))
        {
            const bool isPositive = ('+' == *io_text);
            ++io_text;
            --io_length;
            return isPositive;
        }
        return true;
    }

    const ConversionResult* ConversionUtilities::CheckIntegral(double in_value)
    {
        if (0.0 != (in_value - std::trunc(in_value)))
        {
            return &ConversionResult::MAKE_FRACTIONAL_TRUNCATION((in_value >= 0.0) ? CONV_INFO_BELOW
                                                                                   : CONV_INFO_ABOVE);
        }
        return nullptr;
    }

    AutoPtr<ConversionResult> ConversionUtilities::GetSecondsFraction(double in_value, quarn_int16 in_fractionalPrecision,
                                                         quarn_uint32& out_fraction)
    {
        const double product = (in_value - std::trunc(in_value)) * std::pow(10.0, in_fractionalPrecision);
        const double kept = std::trunc(product);
        out_fraction = static_cast<quarn_uint32>(std::fabs(kept));
        if (product > kept)
        {
            return ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(CONV_INFO_BELOW);
        }
        if (product < kept)
        {
            return ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(CONV_INFO_ABOVE);
        }
        return nullptr;
    }

    quarn_uint8 ConversionUtilities::ConvertDoubleToBit(double in_value, IConversionListener* in_listener)
    {
        QUARN_ASSERT(in_listener);
        if (std::isnan(in_value))
        {
            // NaN fails every comparison: it would otherwise come out as 1.
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return 0;
        }
        if (in_value >= 2.0)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
            return 0;
        }
        if (in_value < 0.0)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
            return 0;
        }
        if ((0.0 == in_value) || (1.0 == in_value))
        {
            return static_cast<quarn_uint8>(in_value);
        }
        // Strictly between 0 and 2.
        const quarn_uint8 bit = (in_value < 1.0) ? 0 : 1;
        in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
        return bit;
    }

    SqlToCBulkConversionListener::SqlToCBulkConversionListener(quarn_uint16 in_column,
                                                               quarn_signed_native* in_currentRow,
                                                               IWarningListener* in_warningListener) :
        m_column(static_cast<quarn_uint16>(in_column + 1)),
        m_currentRow(in_currentRow),
        m_warningListener(in_warningListener)
    {
        QUARN_ASSERT(in_currentRow);
        QUARN_ASSERT(in_warningListener);
    }

    void SqlToCBulkConversionListener::Post(const ConversionResult& in_result)
    {
        // A block posts its rows in ascending order, so the end is the
        // place of a new row and filing it costs no search of the set.
        if (in_result.Check(m_warningListener, m_column, *m_currentRow, false))
        {
            m_errorRows.emplace_hint(m_errorRows.end(), *m_currentRow);
        }
        else
        {
            m_warningRows.emplace_hint(m_warningRows.end(), *m_currentRow);
        }
    }

    void SqlToCBulkConversionListener::Clear()
    {
        m_warningRows.clear();
        m_errorRows.clear();
    }
}
}
