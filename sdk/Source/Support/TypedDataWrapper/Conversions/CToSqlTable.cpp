// The C-to-SQL creator table. FunctorOf<C, S> names the routine object of
// each pair of type ids by the groups of its two sides and their value
// types; the builder stores the creator of that routine's converter for
// every convertible pair that has one, so the table is a compile-time
// function of the routine classes, not a list. Every convertible pair has
// a creator; the factory refuses every other pair.
#include "Support/TypedDataWrapper/Conversions/CToSqlTable.h"

#include "Support/Exceptions/SupportException.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CApproxToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CBinaryToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CBitGuidToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CCharToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CCharToSqlValueFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CDateTimeToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CExactNumericToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CIntervalToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CNumericToSqlFunctor.h"
#include "Support/TypedDataWrapper/Conversions/QrvCToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqltypes.h>
#include <sqlext.h>

#include <array>
#include <type_traits>
#include <utility>

namespace Quarn
{
namespace Support
{
    // The C structures the application hands over, as the routines read them.
    static_assert(sizeof(SQL_NUMERIC_STRUCT) == 19, "C NUMERIC layout");
    // Four bytes of type, two of sign, two of padding and five 4-byte fields make 28. A platform
    // whose ODBC integers are wider stops the build here instead of misreading the application's
    // buffer.
    static_assert(sizeof(SQL_INTERVAL_STRUCT) == 28, "C INTERVAL layout");
    // 4 + 2 + 2 + 8 bytes, with no padding.
    static_assert(sizeof(SQLGUID) == 16, "C GUID layout");
    // Six 2-byte fields from year to second, then the 4-byte fraction: 12 + 4 = 16.
    static_assert(sizeof(SQL_TIMESTAMP_STRUCT) == 16, "C TIMESTAMP layout");

    namespace CToSqlTableDetail
    {
        using SqlToSqlDetail::IsApproxId;
        using SqlToSqlDetail::IsBinaryId;
        using SqlToSqlDetail::IsExactId;
        using SqlToSqlDetail::IsIntegerId;
        using SqlToSqlDetail::IsIntervalId;
        using SqlToSqlDetail::IsTextId;
        using SqlToSqlDetail::IsWCharId;
        using SqlToSqlDetail::ValueType;

        // Is and None wrap a type in an empty value so that a constexpr function can return it.
        // The selectors below are never run for their value; callers take decltype of the call and
        // read its type member, and void stands for no routine.
        template <typename C>
        using Is = std::type_identity<C>;
        using None = std::type_identity<void>;

        /// The value type of an integer C type; void for the others. C TINYINT
        /// is signed, C SHORT is C SSHORT and C LONG is C SLONG.
        template <int C>
        constexpr auto CIntegerValue()
        {
            // The branches are if constexpr because each returns a different type; with a plain if
            // the deduced return types would clash and the function would not compile.
            if constexpr ((TDW_C_STINYINT == C) || (TDW_C_TINYINT == C))
                return Is<quarn_int8>{};
            else if constexpr (TDW_C_UTINYINT == C)
                return Is<quarn_uint8>{};
            else if constexpr ((TDW_C_SSHORT == C) || (TDW_C_SHORT == C))
                return Is<quarn_int16>{};
            else if constexpr (TDW_C_USHORT == C)
                return Is<quarn_uint16>{};
            else if constexpr ((TDW_C_SLONG == C) || (TDW_C_LONG == C))
                return Is<quarn_int32>{};
            else if constexpr (TDW_C_ULONG == C)
                return Is<quarn_uint32>{};
            else if constexpr (TDW_C_SBIGINT == C)
                return Is<quarn_int64>{};
            else if constexpr (TDW_C_UBIGINT == C)
                return Is<quarn_uint64>{};
            else
                return None{};
        }

        // Void here is what tells FunctorClass that C is not an integer type, so an id added to
        // CIntegerValue takes the integer routines at once, ahead of any later branch.
        template <int C>
        using CIntegerType = typename decltype(CIntegerValue<C>())::type;

        /// The routine families of the number sources: one routine class
        /// template per target group, over the source's value type.
        struct IntegerRoutines
        {
            // Wide is true for the wide character SQL types; NumberFunctor fills it in from
            // IsWCharId.
            template <typename SV, bool Wide>
            using Text = CIntegerToTextFunctor<SV, Wide>;
            template <typename SV>
            using Bit = CIntegerToBitFunctor<SV>;
            template <typename SV>
            using Exact = CIntegerToExactFunctor<SV>;
            template <typename SV, typename TV>
            using Integer = CIntegerToIntegerFunctor<SV, TV>;
            // SV is the C side's value type and TV the SQL side's; swapping them would still
            // compile for many pairs and convert in the wrong direction.
            template <typename SV, typename TV>
            using Approx = CIntegerToApproxFunctor<SV, TV>;
            // Second is true for INTERVAL SECOND alone; the other single-field intervals pass
            // false.
            template <typename SV, bool Second>
            using Interval = CIntegerToIntervalFunctor<SV, Second>;
        };

        // Must offer the same member templates with the same parameters as IntegerRoutines, since
        // NumberFunctor names them through R without knowing which family it was given.
        struct ApproxRoutines
        {
            template <typename SV, bool Wide>
            using Text = CApproxToTextFunctor<SV, Wide>;
            template <typename SV>
            using Bit = CApproxToBitFunctor<SV>;
            template <typename SV>
            using Exact = CApproxToExactFunctor<SV>;
            template <typename SV, typename TV>
            using Integer = CApproxToIntegerFunctor<SV, TV>;
            template <typename SV, typename TV>
            using Approx = CApproxToApproxFunctor<SV, TV>;
            template <typename SV, bool Second>
            using Interval = CApproxToIntervalFunctor<SV, Second>;
        };

        /// The number source SV into the SQL type S through the family R.
        template <typename R, typename SV, int S>
        constexpr auto NumberFunctor()
        {
            // Only the chosen branch is instantiated, so ValueType<S> is not asked for where S is
            // text, BIT or an exact numeric. Of the intervals only the single-field ones are
            // listed; one with several fields, such as day to second, ends in None, as a plain
            // number does not say how to fill them.
            if constexpr (IsTextId(S))
                return Is<typename R::template Text<SV, IsWCharId(S)>>{};
            else if constexpr (TDW_SQL_BIT == S)
                return Is<typename R::template Bit<SV>>{};
            else if constexpr (IsExactId(S))
                return Is<typename R::template Exact<SV>>{};
            else if constexpr (IsIntegerId(S))
                return Is<typename R::template Integer<SV, ValueType<S>>>{};
            else if constexpr (IsApproxId(S))
                return Is<typename R::template Approx<SV, ValueType<S>>>{};
            else if constexpr (TDW_SQL_INTERVAL_SECOND == S)
                return Is<typename R::template Interval<SV, true>>{};
            else if constexpr ((TDW_SQL_INTERVAL_DAY == S) || (TDW_SQL_INTERVAL_HOUR == S) ||
                               (TDW_SQL_INTERVAL_MINUTE == S) || (TDW_SQL_INTERVAL_MONTH == S) ||
                               (TDW_SQL_INTERVAL_YEAR == S))
                return Is<typename R::template Interval<SV, false>>{};
            else
                return None{};
        }

        /// C BIT into the SQL type S: the unsigned 8-bit routine behind the
        /// truth-value check.
        template <int S>
        constexpr auto BitFunctor()
        {
            using Integer = typename decltype(NumberFunctor<IntegerRoutines, quarn_uint8, S>())::type;
            // CBitToSqlFunctor wraps the integer routine, so it can be named only when there is
            // one. A target that NumberFunctor refuses for an integer is thereby refused for C BIT
            // as well.
            if constexpr (std::is_void_v<Integer>)
                return None{};
            else
                return Is<CBitToSqlFunctor<Integer>>{};
        }

        /// C GUID into the SQL type S.
        template <int S>
        constexpr auto GuidFunctor()
        {
            // The text branch covers both widths through one class, and a GUID goes otherwise only
            // to a GUID.
            if constexpr (IsTextId(S))
                return Is<CGuidToTextFunctor<IsWCharId(S)>>{};
            else if constexpr (TDW_SQL_GUID == S)
                return Is<CGuidToGuidFunctor>{};
            else
                return None{};
        }

        /// C DATE, TIME or TIMESTAMP (C) into the SQL type S.
        template <int C, int S>
        constexpr auto DateTimeFunctor()
        {
            // Text is tested first because it has its own routine for every date and time type.
            // For the rest IsCToSqlPair decides, so widening that rule also makes this branch
            // instantiate CDateTimeToValueFunctor for the new pair.
            if constexpr (IsTextId(S))
                return Is<CDateTimeToTextFunctor<C, IsWCharId(S)>>{};
            else if constexpr (IsCToSqlPair(C, S))
                return Is<CDateTimeToValueFunctor<C, S>>{};
            else
                return None{};
        }

        /// C interval (C) into the SQL type S: text from every interval, the
        /// exact numerics and integers from the single-field ones, and the
        /// intervals of its own group.
        template <int C, int S>
        constexpr auto IntervalFunctor()
        {
            constexpr int kind = SqlToCDetail::CIntervalKind(C);
            // An interval of several fields has no single number to give: 5 hours 30 minutes is
            // neither 5 nor 30. Such types therefore skip both number branches and convert only to
            // text or to intervals.
            constexpr bool single = SqlToCDetail::IsSingleFieldKind(kind);
            if constexpr (IsTextId(S))
                return Is<CIntervalToTextFunctor<C, IsWCharId(S)>>{};
            else if constexpr (single && IsIntegerId(S))
                return Is<CIntervalToIntegerFunctor<C, ValueType<S>>>{};
            else if constexpr (single && IsExactId(S))
                return Is<CIntervalToExactFunctor<C>>{};
            else if constexpr (IsIntervalId(S) &&
                               (SqlToCDetail::IsYearMonthKind(kind) == SqlToSqlDetail::ShapeOf(S).yearMonth))
                return Is<CIntervalToIntervalFunctor<C, S>>{};
            else
                return None{};
        }

        /// The body of text into the SQL type S; void for the text types.
        template <int S>
        constexpr auto TextBody()
        {
            using namespace CToSqlDetail;
            // These bodies serve the C CHAR row, the C WCHAR row and, for the number types,
            // ConvertTextToNumber, so a change to one of them shows in all of these paths. Text
            // targets fall to None on purpose: CreatorOf handles them before it looks for a
            // routine.
            if constexpr (TDW_SQL_BIT == S)
                return Is<BitTextBody>{};
            else if constexpr (IsIntegerId(S))
                return Is<IntegerTextBody<ValueType<S>>>{};
            else if constexpr (IsApproxId(S))
                return Is<ApproxTextBody<ValueType<S>>>{};
            else if constexpr (IsExactId(S))
                return Is<ExactTextBody>{};
            else if constexpr (IsBinaryId(S))
                return Is<BinaryTextBody>{};
            else if constexpr (TDW_SQL_TYPE_DATE == S)
                return Is<DateTextBody>{};
            else if constexpr (TDW_SQL_TYPE_TIME == S)
                return Is<TimeTextBody>{};
            else if constexpr (TDW_SQL_TYPE_TIMESTAMP == S)
                return Is<TimestampTextBody>{};
            else if constexpr (TDW_SQL_GUID == S)
                return Is<GuidTextBody>{};
            else if constexpr (IsIntervalId(S))
                return Is<IntervalTextBody<S, ValueType<S>>>{};
            else
                return None{};
        }

        /// The body of C NUMERIC into the SQL type S; void where it does not convert.
        template <int S>
        constexpr auto NumericBody()
        {
            using namespace CToSqlDetail;
            // Integers and approximate numbers share one body that differs only in the value type.
            // As in NumberFunctor, intervals of more than one field are left without a body.
            if constexpr (IsTextId(S))
                return Is<TextExactBody<IsWCharId(S)>>{};
            else if constexpr (TDW_SQL_BIT == S)
                return Is<BitExactBody>{};
            else if constexpr (IsExactId(S))
                return Is<ExactExactBody>{};
            else if constexpr (IsIntegerId(S) || IsApproxId(S))
                return Is<NumberExactBody<ValueType<S>>>{};
            else if constexpr (TDW_SQL_INTERVAL_SECOND == S)
                return Is<IntervalExactBody<true>>{};
            else if constexpr ((TDW_SQL_INTERVAL_DAY == S) || (TDW_SQL_INTERVAL_HOUR == S) ||
                               (TDW_SQL_INTERVAL_MINUTE == S) || (TDW_SQL_INTERVAL_MONTH == S) ||
                               (TDW_SQL_INTERVAL_YEAR == S))
                return Is<IntervalExactBody<false>>{};
            else
                return None{};
        }

        /// A routine object over a body, or void when there is no body.
        template <template <typename> class F, typename Body>
        constexpr auto Over()
        {
            // Passes void through, because F<void> would name a routine over no body and CreatorOf
            // would take it for a real one.
            if constexpr (std::is_void_v<Body>)
                return None{};
            else
                return Is<F<Body>>{};
        }

        // Over accepts templates of a single type parameter, so these two aliases fix the width
        // flag of CTextToValueFunctor beforehand: false for C CHAR, true for C WCHAR.
        template <typename Body>
        using NarrowText = CTextToValueFunctor<Body, false>;
        template <typename Body>
        using WideText = CTextToValueFunctor<Body, true>;

        /// C BINARY into the SQL type S.
        template <int S>
        constexpr auto BinaryFunctor()
        {
            // Text and binary targets take the bytes through one routine whatever their width.
            // Every other S gets the fixed-size routine without a test, so here it is the
            // assertion in CreatorOf that catches a target binary data may not convert to.
            if constexpr (IsTextId(S) || IsBinaryId(S))
                return Is<CBinaryToBytesFunctor>{};
            else
                return Is<CBinaryToFixedFunctor<S>>{};
        }

        // Picks the selector by the C side alone; the selector then decides by S. For example C
        // SLONG into SQL DOUBLE has the integer type quarn_int32, reaches NumberFunctor and comes
        // out as CIntegerToApproxFunctor over quarn_int32 and the value type of DOUBLE. Ids that
        // are no C type end in None, which lets PutRows run over a plain range of numbers.
        template <int C, int S>
        constexpr auto FunctorClass()
        {
            if constexpr (!std::is_void_v<CIntegerType<C>>)
                return NumberFunctor<IntegerRoutines, CIntegerType<C>, S>();
            else if constexpr (TDW_C_CHAR == C)
                return Over<NarrowText, typename decltype(TextBody<S>())::type>();
            else if constexpr (TDW_C_WCHAR == C)
                return Over<WideText, typename decltype(TextBody<S>())::type>();
            else if constexpr (TDW_C_NUMERIC == C)
                return Over<CNumericToValueFunctor, typename decltype(NumericBody<S>())::type>();
            else if constexpr (TDW_C_BINARY == C)
                return BinaryFunctor<S>();
            else if constexpr (TDW_C_BIT == C)
                return BitFunctor<S>();
            else if constexpr (TDW_C_GUID == C)
                return GuidFunctor<S>();
            else if constexpr ((TDW_C_TYPE_DATE == C) || (TDW_C_TYPE_TIME == C) || (TDW_C_TYPE_TIMESTAMP == C))
                return DateTimeFunctor<C, S>();
            else if constexpr (TDW_C_FLOAT == C)
                return NumberFunctor<ApproxRoutines, quarn_double32, S>();
            else if constexpr (TDW_C_DOUBLE == C)
                return NumberFunctor<ApproxRoutines, quarn_double64, S>();
            else if constexpr (SqlToCDetail::IsCIntervalId(C))
                return IntervalFunctor<C, S>();
            else
                return None{};
        }

        template <int C, int S>
        using FunctorOf = typename decltype(FunctorClass<C, S>())::type;

        /// The twelve text pairs share one creator, which picks the copy or
        /// the transcoding by the two encodings.
        template <int C, int S>
        constexpr bool IS_TEXT_PAIR = ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C)) && IsTextId(S);

        template <int C, int S>
        constexpr CToSqlConverterCreator CreatorOf()
        {
            // Must come first: TextBody is void for text targets, so the second branch would not
            // match and these pairs would end up without a creator.
            if constexpr (IS_TEXT_PAIR<C, S>)
            {
                return &CreateCharToCharCToSqlConverter;
            }
            else if constexpr (!std::is_void_v<FunctorOf<C, S>>)
            {
                // Ties the selectors to the conversion rules: a routine picked for a pair that
                // IsCToSqlPair rejects stops the build instead of adding an entry to the table.
                static_assert(IsCToSqlPair(C, S), "a routine for a pair that does not convert");
                return &CreateCToSqlConverter<FunctorOf<C, S>>;
            }
            else
            {
                // The entry is still written, so a pair without a routine holds a null creator and
                // not whatever the table contained before.
                return nullptr;
            }
        }

        // S counts from TDW_SQL_CHAR and is not itself a type id. With C = 2 and S = 0 the entry
        // is 2 * TDW_TYPE_COUNT + TDW_SQL_CHAR, so the full SQL id is the column and
        // TDW_TYPE_COUNT the row stride; code that looks a creator up has to use the same formula.
        template <int C, int... S>
        void PutRow(CToSqlConverterCreator* io_table, std::integer_sequence<int, S...>)
        {
            ((io_table[C * TDW_TYPE_COUNT + TDW_SQL_CHAR + S] = CreatorOf<C, TDW_SQL_CHAR + S>()), ...);
        }

        // The + 1 includes TDW_SQL_GUID as the last column. Columns before TDW_SQL_CHAR or after
        // TDW_SQL_GUID are not touched.
        template <int... C>
        void PutRows(CToSqlConverterCreator* io_table, std::integer_sequence<int, C...>)
        {
            (PutRow<C>(io_table, std::make_integer_sequence<int, TDW_SQL_GUID - TDW_SQL_CHAR + 1>()), ...);
        }
    }

    namespace CToSqlTableDetail
    {
        using TextNumberReader = quarn_uint32 (*)(const char*, quarn_int32, void*, IConversionListener*);

        /// The C CHAR row's body of the number type S over the text.
        template <int S>
        quarn_uint32 ReadTextAs(const char* in_text, quarn_int32 in_length, void* io_target,
                                IConversionListener* in_listener)
        {
            // A number's body reads nothing of the descriptions: made without them.
            typename decltype(TextBody<S>())::type body;
            // The length goes in as the target size the body asks for and comes back as the number
            // of bytes it reports, so it has to be set before the call. The caller's buffer must
            // hold at least that size, as no other bound is passed.
            quarn_int32 length = static_cast<quarn_int32>(body.GetTargetSize(in_length));
            body(in_text, in_length, io_target, &length, in_listener);
            return static_cast<quarn_uint32>(length);
        }

        template <int S>
        constexpr TextNumberReader ReaderOf()
        {
            // Ids in the range that are not number types get a null reader, which keeps the array
            // dense and lets an id be used as an index.
            if constexpr (IsTextNumberId(S))
                return &ReadTextAs<S>;
            else
                return nullptr;
        }

        // The reader array starts at this id, so the index of a type is its id minus TDW_SQL_BIT
        // and BIT itself sits at 0.
        constexpr int FIRST_NUMBER_ID = TDW_SQL_BIT;
        // Both ends are included, hence the + 1. A number type whose id lies outside BIT to DOUBLE
        // would need these bounds moved before IsTextNumberId may accept it.
        constexpr int NUMBER_ID_COUNT = TDW_SQL_DOUBLE - TDW_SQL_BIT + 1;

        template <int... I>
        constexpr std::array<TextNumberReader, NUMBER_ID_COUNT> Readers(std::integer_sequence<int, I...>)
        {
            // Expands in order of I, which is what puts each reader at the index its id gives.
            return {ReaderOf<FIRST_NUMBER_ID + I>()...};
        }

        // Built at compile time, so it can be used during the initialization of other static
        // objects too.
        constexpr std::array<TextNumberReader, NUMBER_ID_COUNT> TEXT_NUMBER_READERS =
            Readers(std::make_integer_sequence<int, NUMBER_ID_COUNT>());
    }

    // Reads narrow text into the plain value of a number type with the same bodies as the C CHAR
    // row, and returns the byte length the body reported. The type is known only at run time, so a
    // reader is looked up instead of a template being named.
    quarn_uint32 ConvertTextToNumber(const SqlTypeMetadata& in_type, const char* in_text, quarn_int32 in_length,
                                     void* io_target, IConversionListener* in_listener)
    {
        const int id = in_type.GetTDWType();
        // Has to precede the lookup: another id could index outside the array or reach a null
        // reader.
        if (!IsTextNumberId(id))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        return CToSqlTableDetail::TEXT_NUMBER_READERS[static_cast<size_t>(id - CToSqlTableDetail::FIRST_NUMBER_ID)](
            in_text, in_length, io_target, in_listener);
    }

    // Fills the caller's table, which needs room up to index TDW_C_GUID * TDW_TYPE_COUNT +
    // TDW_SQL_GUID. The settings are not read, so the same entries result for every caller.
    void InitCToSqlTable(IConversionSettings*, CToSqlConverterCreator* io_table)
    {
        // Rows run from 0 through TDW_C_GUID; those whose number is no C type are filled with null
        // creators.
        CToSqlTableDetail::PutRows(io_table, std::make_integer_sequence<int, TDW_C_GUID + 1>());
    }
}
}
