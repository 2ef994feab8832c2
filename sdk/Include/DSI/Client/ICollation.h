// The per-column comparison objects of the data store interface: a collation
// (shared, reference-counted) makes collators, LIKE matchers, hashers and
// sort-key getters, each owned by the one user that asked for it.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/Hashing/IHasher.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/TypedDataWrapper/SortKeyGetters.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_wstring;

    class ICollator
    {
    public:
        virtual ~ICollator() = default;

        /// -1, 0 or 1 for the two byte strings in the collator's encoding.
        virtual quarn_int32 Compare(const void* in_string1, quarn_uint32 in_length1,
                                    const void* in_string2, quarn_uint32 in_length2) = 0;
    };

    class ILikeMatcher
    {
    public:
        virtual ~ILikeMatcher() = default;

        /// Whether the value (never null) matches the pattern of the matcher.
        virtual bool Match(const void* in_value, quarn_uint32 in_length) = 0;
    };

    class ICollation : public Support::ThreadSafeSharedObject
    {
    public:
        virtual bool IsSameCollation(ICollation* in_other) = 0;

        virtual const quarn_wstring& GetName() = 0;

        virtual const Support::TDWGuid& GetId() = 0;

        virtual Support::AutoPtr<ICollator> CreateCollator(Support::EncodingType in_encoding) = 0;

        /// An escape length of 0 or less means no escape character.
        virtual Support::AutoPtr<ILikeMatcher> CreateLikeMatcher(
            const void* in_pattern, quarn_int32 in_patternLength,
            const void* in_escape, quarn_int32 in_escapeLength,
            Support::EncodingType in_encoding) = 0;

        virtual Support::AutoPtr<Support::IHasher> CreateHasher(Support::EncodingType in_encoding) = 0;

        virtual Support::AutoPtr<Support::ISortKeyGetter> CreateSortKeyGetter(Support::EncodingType in_encoding) = 0;

        /// A predicate of two numbers that callers may ask of a collation.
        virtual bool IsSupported(quarn_int32 in_first, quarn_int32 in_second) = 0;

    protected:
        ~ICollation() override = default;
    };
}
}
