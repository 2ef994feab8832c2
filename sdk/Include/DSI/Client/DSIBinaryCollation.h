// The BINARY collation: values are byte strings in their encoding, equal and
// ordered as raw bytes once trailing spaces and tabs are dropped.  Holds the
// collation itself, its collator, its trimming hasher and its sort-key getter;
// the LIKE matcher it makes is in DSIBinaryLikeMatcher.h.
#pragma once

#include "DSI/Client/ICollation.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/PlatformAbstraction/ICU/RightTrimmer.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace DSI
{
    class DSIBinaryCollation final : public ICollation
    {
    public:
        DSIBinaryCollation() = default;

        /// The process-wide instance, retained for the caller.
        static Support::SharedPtr<ICollation> GetInstance();

        bool IsSameCollation(ICollation* in_other) override;
        const quarn_wstring& GetName() override;
        const Support::TDWGuid& GetId() override;
        Support::AutoPtr<ICollator> CreateCollator(Support::EncodingType in_encoding) override;
        Support::AutoPtr<ILikeMatcher> CreateLikeMatcher(
            const void* in_pattern, quarn_int32 in_patternLength,
            const void* in_escape, quarn_int32 in_escapeLength,
            Support::EncodingType in_encoding) override;
        Support::AutoPtr<Support::IHasher> CreateHasher(Support::EncodingType in_encoding) override;
        Support::AutoPtr<Support::ISortKeyGetter> CreateSortKeyGetter(Support::EncodingType in_encoding) override;
        bool IsSupported(quarn_int32, quarn_int32) override { return true; }

    private:
        ~DSIBinaryCollation() override = default;
    };

    class DSIBinaryCollator : public ICollator
    {
    public:
        explicit DSIBinaryCollator(Support::EncodingType in_encoding);

        /// Operands must not be null; trailing blanks never count, zero bytes do.
        quarn_int32 Compare(const void* in_string1, quarn_uint32 in_length1,
                            const void* in_string2, quarn_uint32 in_length2) override;

        Support::EncodingType GetEncoding() const { return m_encoding; }

    protected:
        Support::EncodingType m_encoding;

        // Two trimmers, so that both trimmed views may live at once.
        Support::AutoPtr<Support::RightTrimmer> m_trimmer1;
        Support::AutoPtr<Support::RightTrimmer> m_trimmer2;
    };

    class DSIBinaryHasherWithRightTrimmer final : public Support::IHasher
    {
    public:
        explicit DSIBinaryHasherWithRightTrimmer(Support::EncodingType in_encoding);

        quarn_uint64 Hash(const void* in_data, quarn_size_t in_length) override;

        quarn_uint32 SetSeed(quarn_uint32 in_seed) override
        {
            m_seed = in_seed;
            return m_seed;
        }

    private:
        quarn_uint32 m_seed;
        Support::AutoPtr<Support::RightTrimmer> m_trimmer;
    };

    /// Keys are the value's own bytes, trailing blanks kept, made zero-free by
    /// ISortKeyGetter::EncodeNulls and ended by one 0x00 byte.
    class DSIBinarySortKeyGetter final : public Support::ISortKeyGetter
    {
    public:
        quarn_size_t GetSortKey(const void* in_value, quarn_size_t in_valueLength, quarn_uint8* out_key,
                                quarn_size_t in_keyLength) override;

        quarn_size_t GetSortKeyLength(const void* in_value, quarn_size_t in_valueLength) override;

        /// Property 0 is false, property 1 true; any other is a programming error.
        bool GetSortKeyProperty(quarn_int32 in_property);

        /// Rebuilds the value from in_offset on, at most in_maxSize bytes (-1:
        /// no limit), into io_data; true when the value had to be cut.
        bool RetrieveData(const quarn_uint8* in_key, quarn_size_t in_keyLength, Support::SqlData& io_data,
                          quarn_int64 in_offset, quarn_int64 in_maxSize);

        using Support::ISortKeyGetter::GetSortKeyProperty;
        using Support::ISortKeyGetter::RetrieveData;
    };
}
}
