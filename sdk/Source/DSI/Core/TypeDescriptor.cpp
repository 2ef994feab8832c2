// The checking constructors of type descriptors, the descriptors of the
// standard SQL types, and their lookup by type metadata.
#include "DSI/Core/TypeDescriptor.h"

#include "DSI/Startup/DSIDriverSingleton.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>

namespace Quarn
{
namespace DSI
{
    using namespace Support;

    namespace TypeDescriptorDetail
    {
        // The descriptors below mirror these layouts byte for byte.
        static_assert(sizeof(TDWDate) == 6 && offsetof(TDWDate, Month) == 2 && offsetof(TDWDate, Day) == 4);
        // Second ends at byte 6 and Fraction starts at 8, so bytes 6 and 7 are padding that no
        // field of the time descriptor covers.
        static_assert(sizeof(TDWTime) == 12 && offsetof(TDWTime, Second) == 4 && offsetof(TDWTime, Fraction) == 8);
        // Six 16-bit parts fill bytes 0 to 11, so Fraction follows at 12 without a gap.
        static_assert(sizeof(TDWTimestamp) == 16 && offsetof(TDWTimestamp, Second) == 10 &&
                      offsetof(TDWTimestamp, Fraction) == 12);
        // The interval checks follow one rule: with n 32-bit words the flag sits at 4 * n, and the
        // size is 4 * n + 4 because the flag's single byte is padded to the next word. Here n is
        // 1, giving 4 and 8.
        static_assert(sizeof(TDWSingleFieldInterval) == 8 && offsetof(TDWSingleFieldInterval, IsNegative) == 4);
        static_assert(sizeof(TDWDayHourInterval) == 12 && offsetof(TDWDayHourInterval, IsNegative) == 8);
        static_assert(sizeof(TDWHourMinuteInterval) == 12 && offsetof(TDWHourMinuteInterval, IsNegative) == 8);
        static_assert(sizeof(TDWSecondInterval) == 12 && offsetof(TDWSecondInterval, IsNegative) == 8);
        static_assert(sizeof(TDWYearMonthInterval) == 12 && offsetof(TDWYearMonthInterval, IsNegative) == 8);
        static_assert(sizeof(TDWDayMinuteInterval) == 16 && offsetof(TDWDayMinuteInterval, IsNegative) == 12);
        static_assert(sizeof(TDWMinuteSecondInterval) == 16 && offsetof(TDWMinuteSecondInterval, IsNegative) == 12);
        static_assert(sizeof(TDWHourSecondInterval) == 20 && offsetof(TDWHourSecondInterval, IsNegative) == 16);
        static_assert(sizeof(TDWDaySecondInterval) == 24 && offsetof(TDWDaySecondInterval, IsNegative) == 20);
        // The flag byte of a GUID comes right after its 16 bytes of value, and three bytes of
        // padding bring the total to 20.
        static_assert(sizeof(TDWGuid) == 20 && sizeof(QuarnGuid) == 16);
        static_assert(sizeof(TDWExactNumericType) == 68);

        // Adapts the numeric type's own check to the Validator signature; the first argument is
        // ignored because the check needs nothing but the data and its length.
        void ValidateExactNumeric(quarn_uint32, const void* in_data, quarn_size_t in_length)
        {
            TDWExactNumericType::Validate(in_data, in_length);
        }

        /// Unsigned 32-bit words followed by the negative flag of an interval.
        TypeDescriptor IntervalDescriptor(quarn_uint32 in_words, quarn_uint32 in_size)
        {
            // For two words and size 12 this yields words at 0 and 4 and the flag at 8. The flag
            // ends at byte 9, and the constructor accepts the three bytes left over as padding.
            std::vector<Field> fields;
            for (quarn_uint32 i = 0; i < in_words; ++i)
            {
                fields.push_back({FIELD_UINT32, 4 * i, 4});
            }
            // The flag goes in last and has the highest offset, so the list is already in offset
            // order.
            fields.push_back({FIELD_UINT8, 4 * in_words, 1});
            return TypeDescriptor(fields, in_size);
        }

        /// The 14 magnitude words, the word count, sign and flag, then the exponent at offset 0.
        TypeDescriptor ExactNumericDescriptor()
        {
            // The order of this list is kept by the constructor, which sorts only a copy for its
            // checks. The exponent therefore stays last although its offset is the lowest; sorting
            // the list here would change the order in which the fields are stored.
            std::vector<Field> fields;
            // Offsets 4, 8 and so on up to 56 give (56 - 4) / 4 + 1 = 14 words, ending at byte 60,
            // where the word count begins.
            for (quarn_uint32 offset = 4; offset <= 56; offset += 4)
            {
                fields.push_back({FIELD_UINT32, offset, 4});
            }
            fields.push_back({FIELD_UINT16, 60, 2});
            fields.push_back({FIELD_INT8, 64, 1});
            fields.push_back({FIELD_INT8, 65, 1});
            fields.push_back({FIELD_INT32, 0, 4});
            // The fields cover bytes 0 to 61 and 64 to 65; the gaps count as padding within the 68
            // bytes. This is the one standard descriptor that carries a validator.
            return TypeDescriptor(fields, 68, &ValidateExactNumeric);
        }

        // These two bounds size the table and turn an id into an index, so each id that is stored
        // or looked up must lie between them. An id added outside them needs the bounds moved
        // first.
        constexpr quarn_int32 FIRST_SQL_TYPE = TDW_SQL_CHAR;
        constexpr quarn_int32 LAST_SQL_TYPE = TDW_SQL_GUID;

        /// One descriptor per row of layouts; the ids that share a layout share it.
        class StandardDescriptors
        {
        public:
            // Fills the table once. Put copies the descriptor into its slot, so the locals built
            // here can be reused for several ids and may end with the constructor. Character and
            // binary ids get no entry, because their size depends on the metadata and is worked
            // out at lookup.
            StandardDescriptors()
            {
                const TypeDescriptor byte({FIELD_UINT8, 0, 1}, 1);
                // The second argument is the full size of the matching struct, padding included,
                // and has to agree with the size asserted above for the same number of words.
                const TypeDescriptor single = IntervalDescriptor(1, 8);
                const TypeDescriptor two = IntervalDescriptor(2, 12);
                const TypeDescriptor three = IntervalDescriptor(3, 16);
                const TypeDescriptor exact = ExactNumericDescriptor();
                const TypeDescriptor doubles({FIELD_DOUBLE, 0, 8}, 8);
                Put(TDW_SQL_BIT, byte);
                Put(TDW_SQL_UTINYINT, byte);
                Put(TDW_SQL_STINYINT, TypeDescriptor({FIELD_INT8, 0, 1}, 1));
                Put(TDW_SQL_SSMALLINT, TypeDescriptor({FIELD_INT16, 0, 2}, 2));
                Put(TDW_SQL_USMALLINT, TypeDescriptor({FIELD_UINT16, 0, 2}, 2));
                Put(TDW_SQL_SINTEGER, TypeDescriptor({FIELD_INT32, 0, 4}, 4));
                Put(TDW_SQL_UINTEGER, TypeDescriptor({FIELD_UINT32, 0, 4}, 4));
                Put(TDW_SQL_SBIGINT, TypeDescriptor({FIELD_INT64, 0, 8}, 8));
                Put(TDW_SQL_UBIGINT, TypeDescriptor({FIELD_UINT64, 0, 8}, 8));
                Put(TDW_SQL_REAL, TypeDescriptor({FIELD_FLOAT, 0, 4}, 4));
                Put(TDW_SQL_FLOAT, doubles);
                Put(TDW_SQL_DOUBLE, doubles);
                Put(TDW_SQL_NUMERIC, exact);
                Put(TDW_SQL_DECIMAL, exact);
                // The first part is signed and the other two are unsigned; together they fill all
                // 6 bytes.
                Put(TDW_SQL_TYPE_DATE,
                    TypeDescriptor(std::vector<Field>{{FIELD_INT16, 0, 2}, {FIELD_UINT16, 2, 2}, {FIELD_UINT16, 4, 2}}, 6));
                // The 32-bit field starts at 8, not 6, to skip the alignment gap in the struct.
                Put(TDW_SQL_TYPE_TIME,
                    TypeDescriptor(std::vector<Field>{{FIELD_UINT16, 0, 2}, {FIELD_UINT16, 2, 2}, {FIELD_UINT16, 4, 2},
                                                      {FIELD_UINT32, 8, 4}},
                                   12));
                Put(TDW_SQL_TYPE_TIMESTAMP,
                    TypeDescriptor(std::vector<Field>{{FIELD_INT16, 0, 2}, {FIELD_UINT16, 2, 2}, {FIELD_UINT16, 4, 2},
                                                      {FIELD_UINT16, 6, 2}, {FIELD_UINT16, 8, 2}, {FIELD_UINT16, 10, 2},
                                                      {FIELD_UINT32, 12, 4}},
                                   16));
                // These ids hold one word and the flag, so they all take the 8-byte layout.
                for (TDWType id : {TDW_SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_MINUTE,
                                   TDW_SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_YEAR})
                {
                    Put(id, single);
                }
                // The plain second interval belongs here and not with the single-field ids: its
                // struct has the flag at offset 8, which leaves room for two words.
                for (TDWType id : {TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_HOUR_TO_MINUTE,
                                   TDW_SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_YEAR_TO_MONTH})
                {
                    Put(id, two);
                }
                Put(TDW_SQL_INTERVAL_DAY_TO_MINUTE, three);
                Put(TDW_SQL_INTERVAL_MINUTE_TO_SECOND, three);
                // Four words put the flag at 16, within a size of 20; the five words below put it
                // at 20, within 24. No other id uses these layouts, so they are built in place.
                Put(TDW_SQL_INTERVAL_HOUR_TO_SECOND, IntervalDescriptor(4, 20));
                Put(TDW_SQL_INTERVAL_DAY_TO_SECOND, IntervalDescriptor(5, 24));
                // The value is split into 4 + 2 + 2 + 8 = 16 bytes, so that the integer parts are
                // kept apart from the 8 plain bytes; the flag then takes byte 16.
                Put(TDW_SQL_GUID,
                    TypeDescriptor(std::vector<Field>{{FIELD_UINT32, 0, 4}, {FIELD_UINT16, 4, 2}, {FIELD_UINT16, 6, 2},
                                                      {FIELD_BYTES, 8, 8}, {FIELD_UINT8, 16, 1}},
                                   20));
            }

            /// The descriptor of a fixed-size id of the SQL range (39 to 78).
            const TypeDescriptor& Get(quarn_int32 in_id) const
            {
                // The caller must have checked the range already, since the index is not tested
                // here. The assertion catches an id inside the range that was given no descriptor,
                // such as a character id.
                QUARN_ASSERT(m_descriptors[in_id - FIRST_SQL_TYPE].has_value());
                return *m_descriptors[in_id - FIRST_SQL_TYPE];
            }

        private:
            // Storing a second descriptor for the same id replaces the first. The id must lie
            // within the two bounds.
            void Put(TDWType in_id, const TypeDescriptor& in_descriptor)
            {
                m_descriptors[in_id - FIRST_SQL_TYPE].emplace(in_descriptor);
            }

            // Slots are optional because the range also contains ids that have no fixed layout; an
            // empty slot marks them.
            std::array<std::optional<TypeDescriptor>, LAST_SQL_TYPE - FIRST_SQL_TYPE + 1> m_descriptors;
        };

        // The table is built on the first call, and the language makes that initialization happen
        // once even when several threads arrive together. Afterwards it is only read, and the
        // reference stays valid until static objects are destroyed.
        const StandardDescriptors& Standard()
        {
            static const StandardDescriptors s_descriptors;
            return s_descriptors;
        }

        // Relies on the ids of each family being numbered without foreign ids in between. A new id
        // placed inside either range would be treated as variable-length data.
        bool IsCharacterOrBinary(quarn_int32 in_id)
        {
            return ((TDW_SQL_CHAR <= in_id) && (in_id <= TDW_SQL_WLONGVARCHAR)) ||
                   ((TDW_SQL_BINARY <= in_id) && (in_id <= TDW_SQL_LONGVARBINARY));
        }
    }

    // Checks a layout before the object can be used: at least one field, no overlap, variable
    // bytes only at the end, and everything within the type size. A type size of zero means that
    // no total is fixed, and the last check is skipped. The fields are stored in the order given.
    TypeDescriptor::TypeDescriptor(const std::vector<Field>& in_fields, quarn_size_t in_typeSize,
                                   Validator in_validator, quarn_uint32 in_context) :
        m_fields(in_fields), m_typeSize(in_typeSize), m_validator(in_validator), m_context(in_context)
    {
        if (m_fields.empty())
        {
            QUARN_THROW(std::runtime_error("Quarn::TypeDescriptor::TypeDescriptor(): in_fields is empty."));
        }
        QUARN_ASSERT(in_fields.size() < QUARN_UINT32_MAX);
        // Neighbours can be compared only in offset order, so a copy is sorted and the caller's
        // order in m_fields is left alone.
        std::vector<Field> sorted(m_fields);
        if (sorted.size() >= 2)
        {
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Field& in_a, const Field& in_b) { return in_a.m_offset < in_b.m_offset; });
        }
        for (size_t i = 1; i < sorted.size(); ++i)
        {
            const Field& earlier = sorted[i - 1];
            const Field& later = sorted[i];
            // The sum is widened to 64 bits so that a large offset plus size cannot wrap round and
            // pass. Fields may touch: offset 0 with size 4 followed by offset 4 is accepted, while
            // a second field at offset 2 gives 4 > 2 and throws.
            if (static_cast<quarn_uint64>(earlier.m_offset) + earlier.m_size > later.m_offset)
            {
                QUARN_THROW(std::runtime_error("Quarn::TypeDescriptor::TypeDescriptor(): Fields overlap."));
            }
            // Only fields that have a successor come through here as the earlier one, so the field
            // with the highest offset is the one allowed to be variable.
            if (FIELD_VAR_BYTES == earlier.m_type)
            {
                QUARN_THROW(std::runtime_error(
                    "Quarn::TypeDescriptor::TypeDescriptor(): Only highest-offset field may be of type FIELD_VAR_BYTES."));
            }
        }
        // With overlaps ruled out, the field with the highest offset also ends last, so testing it
        // alone covers all the others.
        const Field& highest = sorted.back();
        if ((0 != m_typeSize) && (static_cast<quarn_uint64>(highest.m_offset) + highest.m_size > m_typeSize))
        {
            QUARN_THROW(std::runtime_error("Quarn::TypeDescriptor::TypeDescriptor(const std::vector<Field>&, size_t): "
                                           "in_typeSize non-zero and too small for given field(s)."));
        }
    }

    // A single field cannot overlap or be out of order, so only its end is compared with the type
    // size, and zero again switches that test off.
    TypeDescriptor::TypeDescriptor(const Field& in_field, quarn_size_t in_typeSize, Validator in_validator,
                                   quarn_uint32 in_context) :
        m_typeSize(in_typeSize), m_validator(in_validator), m_context(in_context)
    {
        if ((0 != m_typeSize) && (static_cast<quarn_uint64>(in_field.m_offset) + in_field.m_size > m_typeSize))
        {
            QUARN_THROW(std::runtime_error("Quarn::TypeDescriptor::TypeDescriptor(const Field&, size_t): "
                                           "in_typeSize non-zero and too small for given field."));
        }
        m_fields.push_back(in_field);
    }

    // Chooses between two sources: character and binary types get a descriptor built from their
    // length, and other standard ids get a copy from the shared table. Metadata with a custom
    // subcode other than 0 or a custom description value other than 1 is refused before its id is
    // looked at.
    TypeDescriptor TypeDescriptor::GetDescriptorForStandardType(const SqlTypeMetadata* in_metadata)
    {
        using namespace TypeDescriptorDetail;
        QUARN_ASSERT(in_metadata);
        if ((0 != in_metadata->GetCustomTypeSubcode()) || (1 != in_metadata->GetCustomDescValue()))
        {
            QUARN_THROW(std::runtime_error(
                "Quarn::TypeDescriptor::GetDescriptorForStandardType(): Non-standard type given."));
        }
        const quarn_int32 id = in_metadata->GetTDWType();
        if (IsCharacterOrBinary(id))
        {
            // The length counts code units, so it is multiplied by the bytes in one: 10 units of 2
            // bytes give 20. The product is formed in 64 bits and then capped, so 3000000000 units
            // of 2 bytes become 4294967295 and do not wrap to a small size.
            const quarn_uint64 size = static_cast<quarn_uint64>(in_metadata->GetLengthOrIntervalPrecision()) *
                                      EncodingInfo::GetNumBytesInCodeUnit(in_metadata->GetEncoding());
            // The type size of zero leaves the total open, as the data varies in length.
            return TypeDescriptor(
                Field{FIELD_VAR_BYTES, 0, static_cast<quarn_uint32>(std::min<quarn_uint64>(size, QUARN_UINT32_MAX))}, 0);
        }
        // This test has to come before the table lookup, which subtracts the lower bound and
        // indexes without a check of its own.
        if ((id < FIRST_SQL_TYPE) || (id > LAST_SQL_TYPE))
        {
            QUARN_LOG_ERROR(DSIDriverSingleton::GetDriverLog(), "Quarn::DSI", "TypeDescriptor",
                            "GetDescriptorForStandardType", "Invalid TDWType %d (SQL type is: %d)", id,
                            static_cast<int>(in_metadata->GetSqlType()));
            QUARN_THROW(std::runtime_error("Quarn::TypeDescriptor::GetDescriptorForStandardType(): Invalid TDWType."));
        }
        return Standard().Get(id);
    }
}
}
