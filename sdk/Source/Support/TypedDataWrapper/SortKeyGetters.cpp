// The zero-free re-encoding of variable-length sort keys and the defaults of
// the sort-key getter interface.
#include "Support/TypedDataWrapper/SortKeyGetters.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"


namespace Quarn
{
namespace Support
{
    // Packs sort-key bytes so that no output byte is zero, and unpacks them again. EncodeNulls
    // puts seven payload bits under a set top bit, so seven bytes become eight; DecodeNulls drops
    // that bit and rejoins the rest. Both carry leftover bits from one step to the next in a
    // residue kept at the top of a byte. The caller owns the output buffer and must size it with
    // the matching length method first.
    ISortKeyGetter::~ISortKeyGetter() = default;

    // The default throws whatever it is given, so a getter that can turn keys back into data needs
    // its own version.
    void ISortKeyGetter::RetrieveData(const quarn_uint8*, quarn_size_t, void*, quarn_size_t)
    {
        QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, quarn_wstring(u"NotImplYet")));
    }

    quarn_size_t ISortKeyGetter::EncodeNulls(const quarn_uint8* in_variableSortKeyBuffer, quarn_size_t in_length,
                                             quarn_uint8* out_nonNullSortKeyBuffer,
                                             quarn_size_t in_nonNullSortKeyBufferLength)
    {
        QUARN_ASSERT(in_variableSortKeyBuffer);
        QUARN_ASSERT(out_nonNullSortKeyBuffer);
        QUARN_ASSERT(0 != in_length);
        QUARN_ASSERT(in_nonNullSortKeyBufferLength >= GetEncodeNullsBufferLength(in_length));

        quarn_size_t read = 0;
        quarn_size_t written = 0;
        quarn_uint8 residue = 0;
        quarn_uint32 residueLength = 0;
        while ((read < in_length) || (0 != residueLength))
        {
            // Seven residue bits fill a payload by themselves. At the end of input a shorter
            // residue is written with zero padding below it: the single byte 0xFF gives 0xFF, then
            // 0xC0.
            if ((7 == residueLength) || (read >= in_length))
            {
                out_nonNullSortKeyBuffer[written++] = static_cast<quarn_uint8>((residue >> 1) | 0x80);
                residue = 0;
                residueLength = 0;
                continue;
            }
            const quarn_uint8 byte = in_variableSortKeyBuffer[read++];
            out_nonNullSortKeyBuffer[written++] =
                static_cast<quarn_uint8>((byte >> (residueLength + 1)) | (residue >> 1) | 0x80);
            residue = static_cast<quarn_uint8>(byte << (7 - residueLength));
            ++residueLength;
        }
        return written;
    }

    void ISortKeyGetter::DecodeNulls(const quarn_uint8* in_nonNullSortKeyBuffer,
                                     quarn_size_t in_nonNullSortKeyBufferLength, quarn_uint8* out_variableSortKeyBuffer,
                                     quarn_size_t in_length)
    {
        QUARN_ASSERT(in_nonNullSortKeyBuffer);
        QUARN_ASSERT(out_variableSortKeyBuffer);
        QUARN_ASSERT(in_length >= GetDecodeNullsBufferLength(in_nonNullSortKeyBufferLength));

        quarn_size_t read = 0;
        quarn_size_t written = 0;
        quarn_uint8 residue = 0;
        quarn_uint32 residueLength = 0;
        while ((read < in_nonNullSortKeyBufferLength) || (0 != residueLength))
        {
            if (read >= in_nonNullSortKeyBufferLength)
            {
                // Bits left at the end are the encoder's padding, so a set one means input
                // EncodeNulls does not produce. The decoded bytes are already in the caller's
                // buffer by then.
                if (0 != residue)
                {
                    QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, quarn_wstring(u"InvalidArgument")));
                }
                return;
            }
            // Every byte written lies within the decoded length, which the
            // caller's buffer holds.
            QUARN_ASSERT(written < in_length);
            // With no residue, the first byte's seven bits need one more from the second: 0xFF
            // 0xC0 gives 0xFE | 1 = 0xFF and leaves six zero bits.
            if (0 == residueLength)
            {
                QUARN_ASSERT(read + 1 < in_nonNullSortKeyBufferLength);
                const quarn_uint8 first = in_nonNullSortKeyBuffer[read];
                const quarn_uint8 second = in_nonNullSortKeyBuffer[read + 1];
                out_variableSortKeyBuffer[written++] = static_cast<quarn_uint8>((first << 1) | ((second >> 6) & 1));
                residue = static_cast<quarn_uint8>(second << 2);
                residueLength = 6;
                read += 2;
                continue;
            }
            const quarn_uint8 byte = in_nonNullSortKeyBuffer[read++];
            out_variableSortKeyBuffer[written++] =
                static_cast<quarn_uint8>(residue | (static_cast<quarn_uint8>(byte << 1) >> residueLength));
            // The shift discards the marker and the 8 - residueLength payload bits just used, so
            // the residue shrinks by one each step until the eighth byte leaves none.
            residue = static_cast<quarn_uint8>(byte << (9 - residueLength));
            --residueLength;
        }
    }
}
}
