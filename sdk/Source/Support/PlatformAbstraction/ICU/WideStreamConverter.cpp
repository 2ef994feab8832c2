// WideStreamConverter: a stream converter of two ICU converters, source to a
// UTF-16 pivot and pivot to target.
//
// Without NUL the target is filled to its end and a character may be split
// between targets. With NUL the run stops short of the text limit (TextCut)
// by one character, and the tail goes one UTF-16 code unit per ICU call:
// the bytes of a character that does not fit are either kept as the
// target's last code units (where TextCut lets a character split) or taken
// back into the partial buffer, and what is held back is written first into
// the next target, before its NUL.
#include "Support/PlatformAbstraction/ICU/WideStreamConverter.h"

#include "PlatformAbstraction/ICU/ICUConverterSupport.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/ICU/TextCut.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include <cstdio>
#include <cstring>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace Quarn
{
namespace Support
{
    WideStreamConverter::WideStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_addNul,
                                             bool in_stopOnUnmappable)
        : AbstractWideStreamConverter(in_sourceEnc, in_targetEnc, in_addNul),
          m_sourceConverter(nullptr),
          m_targetConverter(nullptr),
          m_pivotRead(m_pivot),
          m_pivotWrite(m_pivot),
          m_partialCount(0),
          m_lastFillFlushed(false)
    {
        m_sourceConverter = OpenICUConverter(in_sourceEnc);
        try
        {
            m_targetConverter = OpenICUConverter(in_targetEnc);
        }
        catch (...)
        {
            ucnv_close(m_sourceConverter);
            throw;
        }
        if (in_stopOnUnmappable)
        {
            // Kept across ucnv_reset, so a reused converter stays strict.
            UErrorCode status = U_ZERO_ERROR;
            ucnv_setFromUCallBack(m_targetConverter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        }
        QUARN_ASSERT(sizeof(m_targetPartialBuffer) >= m_maxBytesInTargetCodePoint);
    }

    WideStreamConverter::~WideStreamConverter()
    {
        ucnv_close(m_sourceConverter);
        ucnv_close(m_targetConverter);
    }

    void WideStreamConverter::CheckStatus(int in_status)
    {
        const UErrorCode status = static_cast<UErrorCode>(in_status);
        if ((U_ZERO_ERROR == status) || (U_BUFFER_OVERFLOW_ERROR == status))
        {
            return;
        }
        const std::string number = NumberConverter::ConvertInt32ToString(in_status);
        if ((U_INVALID_CHAR_FOUND == status) || (U_TRUNCATED_CHAR_FOUND == status) || (U_ILLEGAL_CHAR_FOUND == status))
        {
            char bytes[8] = {};
            if (m_sourceLength > 1)
            {
                std::snprintf(bytes, sizeof(bytes), "%02X%02X", m_sourceStart[0], m_sourceStart[1]);
            }
            else if (1 == m_sourceLength)
            {
                std::snprintf(bytes, sizeof(bytes), "%02X", m_sourceStart[0]);
            }
            // A character the target encoding has no form for, or bytes that
            // are no character of the source's: the text is no value of the
            // target, 22018.
            QUARN_THROW(ErrorException(
                DIAG_INVALID_CHAR_VAL_FOR_CAST,
                LocalizableDiagnosticBuilder(SUPPORT_ERROR, u"ICUEncodingError", 5)
                    .AddParameter(number.c_str())
                    .AddParameter(u_errorName(status))
                    .AddParameter(ICUUtils::GetEncoding(m_sourceEnc))
                    .AddParameter(ICUUtils::GetEncoding(m_targetEnc))
                    .AddParameter(bytes)
                    .Build()));
        }
        ThrowICUConvError(status);
    }

    void WideStreamConverter::FillPivot()
    {
        const char* source = reinterpret_cast<const char*>(m_sourcePtr);
        const char* const sourceEnd = reinterpret_cast<const char*>(m_sourceStart + m_sourceLength);
        UChar* pivot = m_pivot;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(m_sourceConverter, &pivot, m_pivot + PIVOT_SIZE, &source, sourceEnd, nullptr, m_flush, &status);
        m_lastFillFlushed = m_flush;
        m_pivotRead = m_pivot;
        m_pivotWrite = pivot;
        m_sourcePtr = reinterpret_cast<const quarn_uint8*>(source);
        m_outputPending = true;
        if (U_ZERO_ERROR == status)
        {
            m_finishedSource = true;
        }
        else
        {
            CheckStatus(status);
        }
    }

    bool WideStreamConverter::PivotToTarget(quarn_uint8* in_limit)
    {
        for (;;)
        {
            char* target = reinterpret_cast<char*>(m_targetPtr);
            const UChar* pivot = m_pivotRead;
            UErrorCode status = U_ZERO_ERROR;
            // The end of input reaches the target converter only with the
            // last of the source: a pivot cut between the halves of a pair
            // must not end in a substitution.
            const bool endOfInput = m_flush && m_finishedSource && m_lastFillFlushed;
            ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(in_limit), &pivot, m_pivotWrite,
                             nullptr, endOfInput, &status);
            m_bytesWritten += static_cast<quarn_int32>(reinterpret_cast<quarn_uint8*>(target) - m_targetPtr);
            m_targetPtr = reinterpret_cast<quarn_uint8*>(target);
            m_pivotRead = pivot;
            if (U_ZERO_ERROR != status)
            {
                CheckStatus(status);
                return true;
            }
            if (m_pivotRead < m_pivotWrite)
            {
                return true;
            }
            if (m_finishedSource && (m_lastFillFlushed || !m_flush))
            {
                return false;
            }
            FillPivot();
        }
    }

    void WideStreamConverter::DoConvert()
    {
        quarn_uint8* const end = m_targetStart + m_targetLength;
        if (PivotToTarget(end))
        {
            m_targetFull = true;
            m_outputPending = true;
        }
        else
        {
            m_outputPending = false;
            m_targetFull = (m_targetPtr == end);
        }
    }

    void WideStreamConverter::KeepAsPartial(quarn_uint8* in_from)
    {
        quarn_size_t count = static_cast<quarn_size_t>(m_targetPtr - in_from);
        if (count > m_maxBytesInTargetCodePoint)
        {
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, u"InvalidNumCodePtInBuffer"));
        }
        if (TextCut::MaySplitCharacter(m_targetCodeUnitSize, m_bytesWritten - static_cast<quarn_int32>(count)))
        {
            // The whole code units written stay; ICU holds the rest.
            const quarn_size_t kept = count / m_targetCodeUnitSize * m_targetCodeUnitSize;
            in_from += kept;
            count -= kept;
        }
        std::memcpy(m_targetPartialBuffer, in_from, count);
        m_partialCount = static_cast<quarn_uint8>(count);
        std::memset(in_from, 0, count);
        m_targetPtr = in_from;
        m_bytesWritten -= static_cast<quarn_int32>(count);
        m_targetFull = true;
        m_outputPending = true;
    }

    bool WideStreamConverter::WritePendingPartial()
    {
        if (0 == m_partialCount)
        {
            return true;
        }
        quarn_uint8* const limit = GetTextLimit();
        if ((limit - m_targetPtr) < m_partialCount)
        {
            if (MaySplitCharacter())
            {
                const quarn_size_t taken = static_cast<quarn_size_t>(limit - m_targetPtr);
                std::memcpy(m_targetPtr, m_targetPartialBuffer, taken);
                std::memmove(m_targetPartialBuffer, m_targetPartialBuffer + taken, m_partialCount - taken);
                m_partialCount = static_cast<quarn_uint8>(m_partialCount - taken);
                m_targetPtr += taken;
                m_bytesWritten += static_cast<quarn_int32>(taken);
            }
            m_targetFull = true;
            m_outputPending = true;
            return false;
        }
        quarn_uint8* const before = m_targetPtr;
        std::memcpy(m_targetPtr, m_targetPartialBuffer, m_partialCount);
        m_targetPtr += m_partialCount;
        m_bytesWritten += m_partialCount;
        m_partialCount = 0;
        char* target = reinterpret_cast<char*>(m_targetPtr);
        const UChar* pivot = m_pivotRead;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(limit), &pivot, pivot, nullptr, false, &status);
        m_bytesWritten += static_cast<quarn_int32>(reinterpret_cast<quarn_uint8*>(target) - m_targetPtr);
        m_targetPtr = reinterpret_cast<quarn_uint8*>(target);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            KeepAsPartial(before);
            return false;
        }
        CheckStatus(status);
        return true;
    }

    void WideStreamConverter::TailStep()
    {
        quarn_uint8* const limit = GetTextLimit();
        bool heldBack = true;
        for (;;)
        {
            if (!heldBack && (m_pivotRead == m_pivotWrite))
            {
                if (m_finishedSource && (!m_flush || m_lastFillFlushed))
                {
                    m_outputPending = false;
                    m_targetFull = (m_targetPtr == limit);
                    return;
                }
                FillPivot();
                continue;
            }
            // The first call has an empty source: it writes what the
            // converter held back.
            const UChar* const pivotEnd = heldBack ? m_pivotRead : (m_pivotRead + 1);
            heldBack = false;
            quarn_uint8* const before = m_targetPtr;
            char* target = reinterpret_cast<char*>(m_targetPtr);
            const UChar* pivot = m_pivotRead;
            UErrorCode status = U_ZERO_ERROR;
            ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(limit), &pivot, pivotEnd, nullptr,
                             false, &status);
            m_bytesWritten += static_cast<quarn_int32>(reinterpret_cast<quarn_uint8*>(target) - m_targetPtr);
            m_targetPtr = reinterpret_cast<quarn_uint8*>(target);
            m_pivotRead = pivot;
            if (U_BUFFER_OVERFLOW_ERROR == status)
            {
                KeepAsPartial(before);
                return;
            }
            CheckStatus(status);
        }
    }

    void WideStreamConverter::DoConvertWithNul()
    {
        if (GetTargetSpace() < m_targetCodeUnitSize)
        {
            m_targetFull = true;
            m_outputPending = true;
            return;
        }
        if (!WritePendingPartial())
        {
            WriteNul();
            return;
        }
        const quarn_int64 space = (GetTextLimit() - m_targetPtr) - m_maxBytesInTargetCodePoint;
        if (space > 0)
        {
            if (!PivotToTarget(m_targetPtr + space))
            {
                m_targetFull = false;
                m_outputPending = false;
                WriteNul();
                return;
            }
        }
        TailStep();
        WriteNul();
    }

    bool WideStreamConverter::HasPendingSource()
    {
        UErrorCode status = U_ZERO_ERROR;
        return ucnv_toUCountPending(m_sourceConverter, &status) > 0;
    }

    void WideStreamConverter::Reset()
    {
        const bool wasPending = m_outputPending;
        AbstractWideStreamConverter::Reset();
        m_partialCount = 0;
        if (!m_lastFillFlushed)
        {
            ucnv_resetToUnicode(m_sourceConverter);
        }
        if (wasPending)
        {
            ucnv_resetFromUnicode(m_targetConverter);
        }
        m_lastFillFlushed = false;
        m_pivotRead = m_pivot;
        m_pivotWrite = m_pivot;
    }
}
}
