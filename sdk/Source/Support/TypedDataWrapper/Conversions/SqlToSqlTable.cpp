// The SQL-to-SQL creator table.  ConverterOf<S, T> names the class of each
// pair of type ids by the groups of its two sides and their value types;
// the builder stores the creator of that class for every pair that has one,
// so the table is a compile-time function of the classes, not a list.
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTable.h"

#include "Support/TypedDataWrapper/Conversions/ApproxNumToCharCvt.h"
#include "Support/TypedDataWrapper/Conversions/BinaryCvt.h"
#include "Support/TypedDataWrapper/Conversions/BitCvt.h"
#include "Support/TypedDataWrapper/Conversions/CharToCharCvt.h"
#include "Support/TypedDataWrapper/Conversions/CharToNumCvt.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeCvt.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"
#include "Support/TypedDataWrapper/Conversions/GuidCvt.h"
#include "Support/TypedDataWrapper/Conversions/NumToNumCvt.h"
#include "Support/TypedDataWrapper/Conversions/STSIntervalCvt.h"
#include "Support/TypedDataWrapper/Conversions/STSIntervalToIntervalCvt.h"
#include "Support/TypedDataWrapper/Conversions/ToIntervalCvt.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <type_traits>
#include <utility>

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlTableDetail
    {
        using namespace SqlToSqlDetail;

        // Picks converter classes with constexpr functions whose return value matters only for its
        // type: Is wraps a class without constructing it, and None wraps void for a pair that does
        // not convert. ClassOf branches on the source group and then on the target, passing
        // integer and interval cases to helpers. ConverterOf unwraps the answer, and PutCreator,
        // driven by PutRows and PutRow, stores the matching creator. Text to text stands apart,
        // because its converter is chosen at run time from the two encodings.
        template <typename C>
        using Is = std::type_identity<C>;
        using None = std::type_identity<void>;

        /// The integer class of the pair: copy, widening, or the bounds that
        /// the target can miss.
        template <typename S, typename T>
        constexpr auto IntegerClass()
        {
            // Compares sizes alone; signedness is weighed separately in the branches below.
            constexpr bool wider = sizeof(T) > sizeof(S);
            if constexpr (std::is_same_v<S, T>)
            {
                // Identical types need no range check, so the bytes are simply copied.
                return Is<FixedCopyCvt<S>>{};
            }
            else if constexpr (std::is_signed_v<S>)
            {
                if constexpr (std::is_signed_v<T> && wider)
                {
                    // A wider signed type holds each value of a narrower one, as with 16 into 32
                    // bits, so no bound is checked.
                    return Is<NumToNumCvt<S, T>>{};
                }
                else if constexpr (!std::is_signed_v<T> && (sizeof(T) >= sizeof(S)))
                {
                    // The unsigned target is at least as wide, so its upper bound is out of reach
                    // and only negative values miss: -1 from 16 signed bits has no place in 16
                    // unsigned ones.
                    return Is<NumToNumMinCvt<S, T>>{};
                }
                else
                {
                    // What remains is a narrower target, or a signed one of equal size but
                    // different type. From 32 signed bits into 16, both 70000 and -70000 miss, so
                    // both bounds are checked.
                    return Is<NumToNumRangeCvt<S, T>>{};
                }
            }
            else if constexpr (wider)
            {
                // A wider target takes any unsigned value even when it is signed: 65535 from 16
                // bits fits in 32 signed bits.
                return Is<NumToNumCvt<S, T>>{};
            }
            else
            {
                // An unsigned source cannot fall below the target, so only the upper bound counts:
                // 40000 from 16 unsigned bits exceeds the 32767 of 16 signed ones.
                return Is<NumToNumMaxCvt<S, T>>{};
            }
        }

        /// A number of value type SV into the interval T: a single field, the
        /// seconds, or a multi-field interval that no number fills.
        template <typename SV, int T>
        constexpr auto NumberToIntervalClass()
        {
            constexpr IntervalShape shape = ShapeOf(T);
            // Tested ahead of the single-field branch, so that the seconds interval gets its own
            // classes and does not fall in with the other single fields.
            if constexpr (TDW_SQL_INTERVAL_SECOND == T)
            {
                if constexpr (std::is_floating_point_v<SV>)
                    return Is<ApproxNumToSecondIntervalCvt<SV>>{};
                else
                    return Is<NumToSecondIntervalCvt<SV>>{};
            }
            else if constexpr (shape.lead == shape.last)
            {
                // Integers and exact numbers share one template; only floating sources have a
                // class of their own.
                if constexpr (std::is_floating_point_v<SV>)
                    return Is<ApproxNumToSingleFieldIntervalCvt<SV>>{};
                else
                    return Is<NumToSingleFieldIntervalCvt<SV>>{};
            }
            else
            {
                // The pair still gets a class and thus a table entry, so a caller meets a
                // converter here and not an empty slot.
                return Is<NumToIntervalCvt>{};
            }
        }

        /// The interval S into text, numbers and intervals of its group.
        template <int S, int T>
        constexpr auto IntervalClass()
        {
            using SV = ValueType<S>;
            // An interval target is accepted only within the same group: a year interval converts
            // into a month interval, but not into a day interval, which falls through to None.
            if constexpr (IsTextId(T))
                return Is<STSIntervalCvt<SV, TextTag<T>>>{};
            else if constexpr (IsBinaryId(T))
                return Is<FixedToBinaryCvt<SV>>{};
            else if constexpr (IsExactId(T) || IsIntegerId(T))
                return Is<STSIntervalCvt<SV, ValueType<T>>>{};
            else if constexpr (IsIntervalId(T) && (ShapeOf(S).yearMonth == ShapeOf(T).yearMonth))
                return Is<STSIntervalToIntervalCvt<S, T>>{};
            else
                return None{};
        }

        /// The tag of a date-time converter's target: text or the structure.
        template <int T>
        using DateTimeTag = std::conditional_t<IsTextId(T), TextTag<T>, ValueType<T>>;

        // The branches return different types, which auto allows only because if constexpr
        // discards those not taken. The order matters where groups could overlap: the bit type is
        // asked for before the integer groups, as source and as target.
        template <int S, int T>
        constexpr auto ClassOf()
        {
            using SV = ValueType<S>;
            using TV = ValueType<T>;
            if constexpr (IsTextId(S))
            {
                // Some text classes take a plain flag for wide text and others a tag type; both
                // are derived from the same source id.
                constexpr bool wide = IsWCharId(S);
                if constexpr (TDW_SQL_BIT == T)
                    return Is<CharToBitCvt<TextTag<S>>>{};
                else if constexpr (IsBinaryId(T))
                    return Is<VarLenToBinCvt<TextTag<S>>>{};
                else if constexpr (IsExactId(T))
                    return Is<CharToExactNumCvt<TextTag<S>>>{};
                else if constexpr (IsIntegerId(T))
                    return Is<TextToIntegerCvt<TV, wide>>{};
                else if constexpr (IsApproxId(T))
                    return Is<TextToApproxNumCvt<TV, wide>>{};
                else if constexpr (TDW_SQL_GUID == T)
                    return Is<CharToGuidCvt<TextTag<S>>>{};
                else if constexpr (IsDateTimeId(T))
                    return Is<CharToDateTimeCvt<TextTag<S>, T>>{};
                else if constexpr (IsIntervalId(T))
                    return Is<CharToIntervalCvt<TextTag<S>, T>>{};
                else
                    return None{};
            }
            else if constexpr (TDW_SQL_BIT == S)
            {
                // A bit source copies itself as one byte and enters an interval by the same helper
                // as the other numbers, with its own value type.
                if constexpr (IsTextId(T))
                    return Is<BitCvt<TextTag<T>>>{};
                else if constexpr (TDW_SQL_BIT == T)
                    return Is<FixedCopyCvt<quarn_uint8>>{};
                else if constexpr (IsBinaryId(T))
                    return Is<BitCvt<unsigned char*>>{};
                else if constexpr (IsExactId(T) || IsNumberId(T))
                    return Is<BitCvt<TV>>{};
                else if constexpr (IsIntervalId(T))
                    return NumberToIntervalClass<SV, T>();
                else
                    return None{};
            }
            else if constexpr (IsBinaryId(S))
            {
                // Binary data turns only into text or other binary data; any number, date-time,
                // interval or GUID target ends in None.
                if constexpr (IsTextId(T))
                    return Is<BinaryCvt<TextTag<T>>>{};
                else if constexpr (IsBinaryId(T))
                    return Is<VarLenCopyCvt>{};
                else
                    return None{};
            }
            else if constexpr (IsExactId(S))
            {
                // The bit target comes before the general number branch, which would otherwise be
                // free to claim it with a plain numeric class.
                if constexpr (IsTextId(T))
                    return Is<ExactNumToTextCvt<IsWCharId(T)>>{};
                else if constexpr (TDW_SQL_BIT == T)
                    return Is<NumToBitCvt<SV>>{};
                else if constexpr (IsBinaryId(T))
                    return Is<FixedToBinaryCvt<SV>>{};
                else if constexpr (IsExactId(T))
                    return Is<QRVExactNumToQRVExactNumCvt>{};
                else if constexpr (IsNumberId(T))
                    return Is<QRVExactNumToNumCvt<TV>>{};
                else if constexpr (IsIntervalId(T))
                    return NumberToIntervalClass<SV, T>();
                else
                    return None{};
            }
            else if constexpr (IsIntegerId(S))
            {
                // An integer into a floating type uses the unchecked widening class, since the
                // range of either floating type covers 64-bit integers, although digits may be
                // rounded. Integer pairs go to IntegerClass for their bounds.
                if constexpr (IsTextId(T))
                    return Is<IntegerToTextCvt<SV, IsWCharId(T)>>{};
                else if constexpr (TDW_SQL_BIT == T)
                    return Is<NumToBitCvt<SV>>{};
                else if constexpr (IsBinaryId(T))
                    return Is<FixedToBinaryCvt<SV>>{};
                else if constexpr (IsExactId(T))
                    return Is<NumToQRVExactNumCvt<SV>>{};
                else if constexpr (IsIntegerId(T))
                    return IntegerClass<SV, TV>();
                else if constexpr (IsApproxId(T))
                    return Is<NumToNumCvt<SV, TV>>{};
                else if constexpr (IsIntervalId(T))
                    return NumberToIntervalClass<SV, T>();
                else
                    return None{};
            }
            else if constexpr (IsApproxId(S))
            {
                // The order of the floating targets carries meaning. Equal value types are taken
                // first as a copy, so a REAL target further down implies a source of another
                // floating type, which needs the narrowing class; what is left after that can use
                // the plain one.
                if constexpr (IsTextId(T))
                    return Is<ApproxNumToTextCvt<SV, IsWCharId(T)>>{};
                else if constexpr (TDW_SQL_BIT == T)
                    return Is<ApproxNumToBitCvt<SV>>{};
                else if constexpr (IsBinaryId(T))
                    return Is<FixedToBinaryCvt<SV>>{};
                else if constexpr (IsExactId(T))
                    return Is<NumToQRVExactNumCvt<SV>>{};
                else if constexpr (IsIntegerId(T))
                    return Is<ApproxNumToNumCvt<SV, TV>>{};
                else if constexpr (IsApproxId(T) && std::is_same_v<SV, TV>)
                    return Is<FixedCopyCvt<SV>>{};
                else if constexpr (TDW_SQL_REAL == T)
                    return Is<DoubleToSingleCvt>{};
                else if constexpr (IsApproxId(T))
                    return Is<NumToNumCvt<SV, TV>>{};
                else if constexpr (IsIntervalId(T))
                    return NumberToIntervalClass<SV, T>();
                else
                    return None{};
            }
            else if constexpr (IsIntervalId(S))
            {
                return IntervalClass<S, T>();
            }
            else if constexpr (IsDateTimeId(S))
            {
                // Date into time and time into date have no class, since neither holds any part of
                // the other. A timestamp goes into text and into each of the date-time types, and
                // all three sources can go into binary.
                if constexpr (IsBinaryId(T))
                    return Is<FixedToBinaryCvt<SV>>{};
                else if constexpr ((TDW_SQL_TYPE_DATE == S) && (TDW_SQL_TYPE_DATE == T))
                    return Is<FixedCopyCvt<SV>>{};
                else if constexpr ((TDW_SQL_TYPE_DATE == S) && (IsTextId(T) || (TDW_SQL_TYPE_TIMESTAMP == T)))
                    return Is<DateCvt<DateTimeTag<T>>>{};
                else if constexpr ((TDW_SQL_TYPE_TIME == S) && (IsTextId(T) || (TDW_SQL_TYPE_TIME == T) ||
                                                                (TDW_SQL_TYPE_TIMESTAMP == T)))
                    return Is<TimeCvt<DateTimeTag<T>>>{};
                else if constexpr ((TDW_SQL_TYPE_TIMESTAMP == S) && (IsTextId(T) || IsDateTimeId(T)))
                    return Is<TimestampCvt<DateTimeTag<T>>>{};
                else
                    return None{};
            }
            else if constexpr (TDW_SQL_GUID == S)
            {
                // A GUID source converts into text or another GUID; a binary target has no class
                // here.
                if constexpr (IsTextId(T))
                    return Is<GuidToCharCvt<TextTag<T>>>{};
                else if constexpr (TDW_SQL_GUID == T)
                    return Is<FixedCopyCvt<SV>>{};
                else
                    return None{};
            }
            else
            {
                // Reached by ids inside the walked range that belong to none of the groups above.
                // Their slots are left alone.
                return None{};
            }
        }

        // decltype does not run ClassOf, so nothing happens at run time, and void comes out for a
        // pair without a converter.
        template <int S, int T>
        using ConverterOf = typename decltype(ClassOf<S, T>())::type;

        template <int S, int T>
        void PutCreator(SqlToSqlConverterCreator* io_table)
        {
            // The same layout as the SQL-to-C table: source id times the type count, plus target
            // id.
            constexpr int index = S * TDW_TYPE_COUNT + T;
            // This test has to come first, because ClassOf answers None for two text types and the
            // slot would otherwise stay unset.
            if constexpr (IsTextId(S) && IsTextId(T))
            {
                io_table[index] = &CreateCharToCharSqlToSqlConverter;
            }
            else if constexpr (!std::is_void_v<ConverterOf<S, T>>)
            {
                // A pair whose class is void writes nothing, so the caller has to supply a table
                // that is already cleared for an empty slot to be recognisable.
                io_table[index] = &CreateSqlToSqlConverter<ConverterOf<S, T>>;
            }
        }

        // T is an offset from TDW_SQL_CHAR, since both sides of this table are SQL types; the
        // SQL-to-C table uses its target ids directly.
        template <int S, int... T>
        void PutRow(SqlToSqlConverterCreator* io_table, std::integer_sequence<int, T...>)
        {
            (PutCreator<S, TDW_SQL_CHAR + T>(io_table), ...);
        }

        // The comma folds expand to one PutCreator call for each pair in the square of ids from
        // TDW_SQL_CHAR to TDW_SQL_GUID, so a new id within that span is picked up without a change
        // here.
        template <int... S>
        void PutRows(SqlToSqlConverterCreator* io_table, std::integer_sequence<int, S...>)
        {
            (PutRow<TDW_SQL_CHAR + S>(io_table, std::make_integer_sequence<int, TDW_SQL_GUID - TDW_SQL_CHAR + 1>()),
             ...);
        }
    }

    // The settings are not used. Writes can reach slot TDW_SQL_GUID * TDW_TYPE_COUNT +
    // TDW_SQL_GUID, so the table must be at least one entry longer than that.
    void InitSqlToSqlTable(IConversionSettings*, SqlToSqlConverterCreator* io_table)
    {
        SqlToSqlTableDetail::PutRows(io_table, std::make_integer_sequence<int, TDW_SQL_GUID - TDW_SQL_CHAR + 1>());
    }

    AutoPtr<ISqlToSqlConverter>& CreateCharToCharSqlToSqlConverter(AutoPtr<ISqlToSqlConverter>& out_converter,
                                                                   SqlTypeMetadata* in_source,
                                                                   SqlTypeMetadata* in_target, IConversionSettings*)
    {
        // Equal encodings mean equal bytes, so the plain copy used between binary types is enough,
        // whatever the two type ids are.
        if (in_source->GetEncoding() == in_target->GetEncoding())
        {
            out_converter.Reset(new VarLenCopyCvt());
        }
        else if (in_source->IsWideCharacterType())
        {
            // Once the encodings differ, the source alone decides the class; whether the target is
            // wide is not asked here.
            out_converter.Reset(new WCharToWCharCvt<wchar_t*>());
        }
        else
        {
            out_converter.Reset(new CharToCharCvt<unsigned char*>());
        }
        // Returns the caller's own pointer, which now owns the new converter in place of any it
        // held before.
        return out_converter;
    }
}
}
