// WideStringConverter: the process-wide IWideStringConverter.
//
// Each conversion takes the cheapest road that gives the right answer: a
// plain copy when the other side is UTF-16LE, the tools transcoder when it
// has a kernel for the pair, and otherwise an ICU converter taken from a pool
// per encoding. Pools only ever grow while the converter lives, so after a
// warm-up no conversion opens an ICU converter.
#pragma once

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"

#include <vector>

struct UConverter;

namespace Quarn
{
namespace Support
{
    class WideStringConverter : public IWideStringConverter
    {
    public:
        /// The idle ICU converters of one encoding; taken from and returned to
        /// the end of the list under the pool's lock.
        struct ConverterPool
        {
            ConverterPool() = default;
            /// Closes every converter left in the list.
            ~ConverterPool();
            ConverterPool(const ConverterPool&) = delete;
            ConverterPool& operator=(const ConverterPool&) = delete;

            std::vector<UConverter*> m_converters;
            CriticalSection m_lock;
        };

        /// Holds one pooled converter for a scope; it goes back to its pool
        /// (in its initial state) when the holder ends.
        class AutoPoolConverter
        {
        public:
            /// ErrorException "ICUCreateUConverterErr" when ICU cannot open one.
            AutoPoolConverter(EncodingType in_encoding, ConverterPool* io_pools);
            ~AutoPoolConverter();
            AutoPoolConverter(const AutoPoolConverter&) = delete;
            AutoPoolConverter& operator=(const AutoPoolConverter&) = delete;

            UConverter* Get() const { return m_converter; }

        private:
            ConverterPool* m_pool;
            CriticalSection* m_lock;
            UConverter* m_converter;
        };

        WideStringConverter() = default;
        ~WideStringConverter() override = default;

        void ConvertToWString(
            const void* in_buffer,
            quarn_int32 in_lengthInBytes,
            EncodingType in_encoding,
            quarn_wstring& out_string) override;
        quarn_int32 GetUpperBoundLengthAsEncoding(
            const char16_t* in_source,
            quarn_int32 in_length,
            EncodingType in_encoding) override;
        quarn_int32 GetUpperBoundLengthAsEncoding(const quarn_wstring& in_source, EncodingType in_encoding) override;
        quarn_int32 GetLengthAsEncoding(const char16_t* in_source, quarn_int32 in_length, EncodingType in_encoding) override;
        quarn_int32 GetLengthAsEncoding(const quarn_wstring& in_source, EncodingType in_encoding) override;
        quarn_int32 ConvertFromWString(
            const char16_t* in_source,
            quarn_int32 in_length,
            void* out_buffer,
            quarn_int32 in_bufferLength,
            EncodingType in_encoding,
            bool& out_isTruncated) override;
        quarn_int32 ConvertFromWString(
            const quarn_wstring& in_source,
            void* out_buffer,
            quarn_int32 in_bufferLength,
            EncodingType in_encoding,
            bool& out_isTruncated) override;
        quarn_int32 GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding) override;
        bool ConvertFromASCIIString(
            const char* in_source,
            quarn_int32 in_length,
            void* out_buffer,
            quarn_int32 in_bufferLength,
            EncodingType in_encoding,
            bool in_addNull) override;
        bool ConvertToASCIIString(
            const void* in_source,
            quarn_int32 in_lengthInBytes,
            EncodingType in_encoding,
            char* out_buffer,
            quarn_int32 in_bufferLength) override;

        /// The transcoder id of an encoding: 0..6 for themselves, ibm-5348 as
        /// cp1252, 7 (no kernel) for every other.
        static int GetSiconvId(EncodingType in_encoding);

        /// Idle converters in the pool of an encoding (for checks of the pooling).
        quarn_size_t GetPooledConverterCount(EncodingType in_encoding);

        /// The pools, indexed by EncodingType, for AutoPoolConverter.
        ConverterPool* GetPools() { return m_pools; }

    private:
        ConverterPool m_pools[ENC_MAX + 1];
    };
}
}
