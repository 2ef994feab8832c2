// WideStreamConverter: the stream converter of any pair of encodings, two ICU
// converters joined by a UTF-16 pivot.
//
// With a NUL-terminated target every target ends after a whole character and
// its NUL; the start of a character that did not fit waits in a partial
// buffer for the next target.
#pragma once

#include "Support/PlatformAbstraction/ICU/AbstractWideStreamConverter.h"

struct UConverter;

namespace Quarn
{
namespace Support
{
    class WideStreamConverter : public AbstractWideStreamConverter
    {
    public:
        /// ErrorException "ICUCreateUConverterErr" naming the encoding ICU
        /// cannot open. With in_stopOnUnmappable a character the target
        /// encoding cannot hold throws "ICUEncodingError" instead of becoming
        /// the substitute character.
        WideStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc, bool in_addNul,
                            bool in_stopOnUnmappable = false);
        ~WideStreamConverter() override;
        WideStreamConverter(const WideStreamConverter&) = delete;
        WideStreamConverter& operator=(const WideStreamConverter&) = delete;

        bool HasPendingSource() override;
        void Reset() override;

        static constexpr quarn_int32 PIVOT_SIZE = 7168;

    protected:
        void DoConvert() override;
        void DoConvertWithNul() override;

    private:
        void FillPivot();
        bool PivotToTarget(quarn_uint8* in_limit);
        bool WritePendingPartial();
        void TailStep();
        // Moves the bytes a call wrote past in_from back into the partial buffer.
        void KeepAsPartial(quarn_uint8* in_from);
        void CheckStatus(int in_status);

        UConverter* m_sourceConverter;
        UConverter* m_targetConverter;
        char16_t m_pivot[PIVOT_SIZE];
        const char16_t* m_pivotRead;
        char16_t* m_pivotWrite;
        quarn_uint8 m_targetPartialBuffer[16];
        quarn_uint8 m_partialCount;
        bool m_lastFillFlushed;
    };
}
}
