// The BINARY collation and the objects it makes, except the LIKE matcher.
#include "DSI/Client/DSIBinaryCollation.h"

#include "DSI/Client/DSIBinaryLikeMatcher.h"
#include "Support/AutoArrayPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace DSI
{
using Support::AutoPtr;
using Support::EncodingType;

namespace BinaryCollationDetail
{
    Support::TDWGuid MakeBinaryGuid()
    {
        Support::QuarnGuid guid = {0x2AD49772, 0x9E07, 0x4671, {0x8B, 0x5E, 0x95, 0x7A, 0x00, 0xEA, 0x36, 0xC7}};
        return Support::TDWGuid(guid);
    }

    bool SameGuid(const Support::TDWGuid& in_a, const Support::TDWGuid& in_b)
    {
        return in_a.Data1 == in_b.Data1 && in_a.Data2 == in_b.Data2 && in_a.Data3 == in_b.Data3
            && 0 == std::memcmp(in_a.Data4, in_b.Data4, sizeof(in_a.Data4)) && in_a.IsValid() == in_b.IsValid();
    }
}

Support::SharedPtr<ICollation> DSIBinaryCollation::GetInstance()
{
    // Built on first use and held until the process ends; the count is atomic,
    // so every thread may retain and release it.
    static const Support::SharedPtr<ICollation> s_instance(new DSIBinaryCollation());
    return s_instance;
}

bool DSIBinaryCollation::IsSameCollation(ICollation* in_other)
{
    return (nullptr != in_other) && BinaryCollationDetail::SameGuid(in_other->GetId(), GetId());
}

const quarn_wstring& DSIBinaryCollation::GetName()
{
    static const quarn_wstring s_name(u"BINARY");
    return s_name;
}

const Support::TDWGuid& DSIBinaryCollation::GetId()
{
    static const Support::TDWGuid s_id = BinaryCollationDetail::MakeBinaryGuid();
    return s_id;
}

AutoPtr<ICollator> DSIBinaryCollation::CreateCollator(EncodingType in_encoding)
{
    return AutoPtr<ICollator>(new DSIBinaryCollator(in_encoding));
}

AutoPtr<ILikeMatcher> DSIBinaryCollation::CreateLikeMatcher(
    const void* in_pattern, quarn_int32 in_patternLength,
    const void* in_escape, quarn_int32 in_escapeLength,
    EncodingType in_encoding)
{
    return AutoPtr<ILikeMatcher>(new DSIBinaryLikeMatcher(
        in_pattern, static_cast<quarn_uint32>(std::max<quarn_int32>(in_patternLength, 0)),
        in_escape, static_cast<quarn_uint32>(std::max<quarn_int32>(in_escapeLength, 0)), in_encoding));
}

AutoPtr<Support::IHasher> DSIBinaryCollation::CreateHasher(EncodingType in_encoding)
{
    return AutoPtr<Support::IHasher>(new DSIBinaryHasherWithRightTrimmer(in_encoding));
}

AutoPtr<Support::ISortKeyGetter> DSIBinaryCollation::CreateSortKeyGetter(EncodingType)
{
    return AutoPtr<Support::ISortKeyGetter>(new DSIBinarySortKeyGetter());
}

DSIBinaryCollator::DSIBinaryCollator(EncodingType in_encoding) : m_encoding(in_encoding)
{
    Support::RightTrimmer::Create(m_trimmer1, in_encoding);
    Support::RightTrimmer::Create(m_trimmer2, in_encoding);
}

namespace BinaryCollationDetail
{
    // The code point order of UTF-16 code units: surrogates (which only
    // stand for code points above U+FFFF) move above U+E000..U+FFFF.
    quarn_uint32 CodePointRank16(quarn_uint32 in_unit)
    {
        if (in_unit >= 0xE000)
        {
            return in_unit - 0x800;
        }
        if (in_unit >= 0xD800)
        {
            return in_unit + 0x2000;
        }
        return in_unit;
    }

    quarn_uint32 ReadUnit(const quarn_uint8* in_bytes, quarn_uint32 in_width, bool in_isLittleEndian)
    {
        quarn_uint32 unit = 0;
        for (quarn_uint32 i = 0; i < in_width; ++i)
        {
            const quarn_uint32 byte = in_bytes[in_isLittleEndian ? (in_width - 1 - i) : i];
            unit = (unit << 8) | byte;
        }
        return unit;
    }

    /// Negative, 0 or positive as the first view sorts before, with or after
    /// the second over their common length, by code unit of the encoding:
    /// wide text in code point order, every other encoding by byte.
    int CompareCommon(EncodingType in_encoding, const quarn_uint8* in_left, const quarn_uint8* in_right,
                      quarn_uint32 in_length)
    {
        quarn_uint32 width = 1;
        bool little = false;
        switch (in_encoding)
        {
            case Support::ENC_UTF16_LE: width = 2; little = true; break;
            case Support::ENC_UTF16_BE: width = 2; break;
            case Support::ENC_UTF32_LE: width = 4; little = true; break;
            case Support::ENC_UTF32_BE: width = 4; break;
            default: break;
        }
        if (1 == width)
        {
            return (0 == in_length) ? 0 : std::memcmp(in_left, in_right, in_length);
        }
        const quarn_uint32 whole = in_length - (in_length % width);
        for (quarn_uint32 at = 0; at < whole; at += width)
        {
            quarn_uint32 left = ReadUnit(in_left + at, width, little);
            quarn_uint32 right = ReadUnit(in_right + at, width, little);
            if (left != right)
            {
                if (2 == width)
                {
                    left = CodePointRank16(left);
                    right = CodePointRank16(right);
                }
                return (left < right) ? -1 : 1;
            }
        }
        // A value cut inside a code unit: the stray bytes by value.
        return (whole == in_length) ? 0 : std::memcmp(in_left + whole, in_right + whole, in_length - whole);
    }
}

quarn_int32 DSIBinaryCollator::Compare(const void* in_string1, quarn_uint32 in_length1,
                                       const void* in_string2, quarn_uint32 in_length2)
{
    QUARN_ASSERT(in_string1);
    QUARN_ASSERT(in_string2);
    const Support::RightTrimResult left = m_trimmer1->RightTrim(static_cast<const quarn_uint8*>(in_string1), in_length1);
    const Support::RightTrimResult right = m_trimmer2->RightTrim(static_cast<const quarn_uint8*>(in_string2), in_length2);
    const quarn_uint32 shorter = std::min(left.second, right.second);
    const int order = BinaryCollationDetail::CompareCommon(m_encoding, left.first, right.first, shorter);
    if (0 != order)
    {
        return (order < 0) ? -1 : 1;
    }
    if (left.second == right.second)
    {
        return 0;
    }
    return (left.second < right.second) ? -1 : 1;
}

DSIBinaryHasherWithRightTrimmer::DSIBinaryHasherWithRightTrimmer(EncodingType in_encoding) : m_seed(0)
{
    QUARN_ASSERT(in_encoding != Support::ENC_INVALID);
    Support::RightTrimmer::Create(m_trimmer, in_encoding);
}

quarn_uint64 DSIBinaryHasherWithRightTrimmer::Hash(const void* in_data, quarn_size_t in_length)
{
    if (nullptr == in_data)
    {
        return m_seed;
    }
    const Support::RightTrimResult trimmed =
        m_trimmer->RightTrim(static_cast<const quarn_uint8*>(in_data), static_cast<quarn_uint32>(in_length));
    return Support::DSIBinaryHasher::Hash(trimmed.first, trimmed.second, m_seed);
}

quarn_size_t DSIBinarySortKeyGetter::GetSortKey(const void* in_value, quarn_size_t in_valueLength,
                                                quarn_uint8* out_key, quarn_size_t in_keyLength)
{
    QUARN_ASSERT(in_keyLength >= GetSortKeyLength(in_value, in_valueLength));
    const quarn_size_t encoded = Support::ISortKeyGetter::EncodeNulls(
        static_cast<const quarn_uint8*>(in_value), in_valueLength, out_key, in_keyLength - 1);
    out_key[encoded] = 0;
    return encoded + 1;
}

quarn_size_t DSIBinarySortKeyGetter::GetSortKeyLength(const void*, quarn_size_t in_valueLength)
{
    return Support::ISortKeyGetter::GetEncodeNullsBufferLength(in_valueLength) + 1;
}

bool DSIBinarySortKeyGetter::GetSortKeyProperty(quarn_int32 in_property)
{
    if (0 != in_property && 1 != in_property)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "Invalid Sort Key Property.");
    }
    return 1 == in_property;
}

bool DSIBinarySortKeyGetter::RetrieveData(const quarn_uint8* in_key, quarn_size_t in_keyLength,
                                          Support::SqlData& io_data, quarn_int64 in_offset, quarn_int64 in_maxSize)
{
    QUARN_ASSERT(in_keyLength > 1);
    const quarn_size_t decodedLength = Support::ISortKeyGetter::GetDecodeNullsBufferLength(in_keyLength - 1);
    Support::AutoArrayPtr<quarn_uint8> decoded(new quarn_uint8[decodedLength]());
    Support::ISortKeyGetter::DecodeNulls(in_key, in_keyLength - 1, decoded.Get(), decodedLength);

    const quarn_int64 remaining = std::max<quarn_int64>(static_cast<quarn_int64>(decodedLength) - in_offset, 0);
    const bool truncated = (-1 != in_maxSize) && (remaining > in_maxSize);
    const quarn_uint32 copied = static_cast<quarn_uint32>(truncated ? in_maxSize : remaining);

    io_data.SetLength(copied);
    io_data.SetNull(false);
    QUARN_ASSERT(io_data.GetLength() >= copied);
    if (0 < copied)
    {
        std::memcpy(io_data.GetBuffer(), decoded.Get() + in_offset, copied);
    }
    return truncated;
}
}
}
