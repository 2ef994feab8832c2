// The joining of two character strings.
#include "ETAddWCharFunctor.h"

#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>

namespace Quarn
{
namespace SQLEngine
{
    // Joins two strings by measuring the left value without its terminator, sizing the output to
    // the sum of both lengths, then copying the left bytes and the right bytes behind them. The
    // operand buffers are read at each call, and a null on either side ends the work before any
    // length is taken.
    quarn_uint32 GetWCharDataLength(const Support::SqlData* in_data)
    {
        QUARN_ASSERT(in_data);
        const quarn_uint32 length = in_data->GetLength();
        if (0 == length)
        {
            return 0;
        }
        quarn_uint32 encodingLength = 1;
        switch (in_data->GetMetadata()->GetEncoding())
        {
            case Support::ENC_UTF16_LE:
            case Support::ENC_UTF16_BE:
                encodingLength = 2;
                break;
            case Support::ENC_UTF32_LE:
            case Support::ENC_UTF32_BE:
                encodingLength = 4;
                break;
            default:
                break;
        }
        QUARN_ASSERT(0 == (length % encodingLength));
        // For UTF-16 data of 6 bytes this points at offset 4, the last code unit. Every byte of
        // that unit must be zero: the letter A in little-endian order is 41 00, so one zero byte
        // proves nothing.
        const quarn_uint8* last = static_cast<const quarn_uint8*>(in_data->GetBuffer()) + length - encodingLength;
        for (quarn_uint32 i = 0; i < encodingLength; ++i)
        {
            if (0 != last[i])
            {
                return length;
            }
        }
        return length - encodingLength;
    }

    quarn_uint32 GetCharDataLength(const Support::SqlData* in_data)
    {
        const quarn_uint32 length = in_data->GetLength();
        // The length is tested first, since length - 1 on an empty value would wrap to the largest
        // unsigned index.
        if ((0 != length) && (0 == static_cast<const quarn_uint8*>(in_data->GetBuffer())[length - 1]))
        {
            return length - 1;
        }
        return length;
    }

    template <bool IsWide>
    bool ETConcatenateFunctorT<IsWide>::operator()(ETDataRequest& io_dataRequest)
    {
        Support::SqlData* left = m_leftData.GetSqlData();
        Support::SqlData* right = m_rightData.GetSqlData();
        Support::SqlData* output = io_dataRequest.GetSqlData();
        if (left->IsNull() || right->IsNull())
        {
            output->SetNull(true);
            return false;
        }
        const quarn_uint32 leftLength = IsWide ? GetWCharDataLength(left) : GetCharDataLength(left);
        const quarn_uint32 rightLength = right->GetLength();
        output->SetLength(leftLength + rightLength);
        // Asked for after the resize, which may move the output's buffer.
        quarn_uint8* target = static_cast<quarn_uint8*>(output->GetBuffer());
        const quarn_uint32 size = output->GetLength();
        QUARN_ASSERT(size >= leftLength + rightLength);
        // An empty side is skipped because memcpy requires valid pointers even for a count of
        // zero.
        if (0 != leftLength)
        {
            std::memcpy(target, left->GetBuffer(), leftLength);
        }
        if (0 != rightLength)
        {
            // A narrow left value of a, b, NUL and a right value of c, d give leftLength 2 and an
            // output of 4 bytes, with c written at offset 2.
            std::memcpy(target + leftLength, right->GetBuffer(), rightLength);
        }
        return false;
    }

    // The operator's body is visible only here, so these instantiations supply the definitions
    // that the header's extern template lines promise to other callers.
    template class ETConcatenateFunctorT<false>;
    template class ETConcatenateFunctorT<true>;
}
}
