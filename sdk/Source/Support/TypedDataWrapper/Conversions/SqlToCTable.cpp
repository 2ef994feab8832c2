// The SQL-to-C creator table, built from the list of converting pairs and
// the routines that exist for them, and the choice of the character
// converter by encodings.
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"

#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBitToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToDateTimeFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToIntervalFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlDateTimeToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/Conversions/QrvSqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <array>
#include <type_traits>
#include <utility>

namespace Quarn
{
namespace Support
{
    namespace SqlToCTableDetail
    {
        // Fills the table of SQL-to-C converter creators by template expansion: PutRows walks the
        // source ids, PutRow the target ids, and PutCreator decides for one pair whether and what
        // to store. Most of the choice is thus made while compiling, and InitSqlToCTable only
        // writes the resulting pointers. Character pairs get a creator that picks its functor at
        // run time, since encodings are known only from the metadata. The file also holds the
        // lookup table of ASCII-compatible encodings.
        constexpr std::array<bool, ENC_MAX + 1> MakeAsciiCompatibleEncodings()
        {
            // Value-initialised, so an encoding id missing from the list below reads as false.
            std::array<bool, ENC_MAX + 1> table{};
            constexpr int ids[] = { 0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,  15,  16,  20,  29,  30,  31,
                                    33, 34, 35, 36, 40, 54, 55, 56, 57, 58, 59,  60,  61,  68,  69,  70,  82,
                                    83, 85, 86, 87, 88, 89, 91, 92, 93, 94, 95,  96,  97,  98,  99,  100, 101,
                                    102, 103, 104, 105, 106, 107, 108, 140 };
            for (const int id : ids)
            {
                table[static_cast<quarn_size_t>(id)] = true;
            }
            return table;
        }

        /// Whether the routine of a pair has been written: its specialisation
        /// is a complete type.
        template <typename T, typename = void>
        struct IsDefined : std::false_type
        {
        };
        // sizeof of an incomplete type is a substitution failure, which leaves the false version
        // above. The headers with the functor specialisations must therefore be included before
        // this is used; a forgotten one raises no error, its pairs merely stay out of the table.
        template <typename T>
        struct IsDefined<T, std::void_t<decltype(sizeof(T))>> : std::true_type
        {
        };

        constexpr bool IsCharacterSource(int in_id)
        {
            // Relies on the character type ids being contiguous between these two.
            return (in_id >= TDW_SQL_CHAR) && (in_id <= TDW_SQL_WLONGVARCHAR);
        }

        template <int S, int C>
        void PutCreator(SqlToCConverterCreator* io_table)
        {
            // if constexpr discards the branches not taken, so a missing functor is never
            // instantiated. A pair that fails the tests leaves its slot untouched, so the caller
            // has to pass a table that is already cleared.
            if constexpr (IsSqlToCPair(S, C))
            {
                // Row by source, column by target. With a type count of 100, source 3 and target 7
                // would land at 307; lookups must use the same formula.
                constexpr int index = S * TDW_TYPE_COUNT + C;
                if constexpr (IsCharacterSource(S) && ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C)))
                {
                    io_table[index] = &CreateCharToCharSqlToCConverter;
                }
                else if constexpr (IsDefined<SqlToCFunctor<S, C>>::value)
                {
                    io_table[index] = &CreateSqlToCConverter<SqlToCFunctor<S, C>>;
                }
            }
        }

        // Target ids are used as they come, from 0 up to TDW_C_GUID, unlike source ids, which are
        // offsets.
        template <int S, int... C>
        void PutRow(SqlToCConverterCreator* io_table, std::integer_sequence<int, C...>)
        {
            (PutCreator<S, C>(io_table), ...);
        }

        // Row counts from zero, so TDW_SQL_CHAR is added to get the real source id; rows below it
        // are not written.
        template <int... Row>
        void PutRows(SqlToCConverterCreator* io_table, std::integer_sequence<int, Row...>)
        {
            (PutRow<TDW_SQL_CHAR + Row>(io_table, std::make_integer_sequence<int, TDW_C_GUID + 1>()), ...);
        }
    }

    using namespace SqlToCTableDetail;

    // The initialiser is a constant expression, so the table is ready before the dynamic
    // initialisers of other files run.
    const std::array<bool, ENC_MAX + 1> AsciiCompatibleEncodings = MakeAsciiCompatibleEncodings();

    // The settings are not used. The highest slot this can write is TDW_SQL_GUID * TDW_TYPE_COUNT
    // + TDW_C_GUID, and the table must reach that far.
    void InitSqlToCTable(IConversionSettings*, SqlToCConverterCreator* io_table)
    {
        PutRows(io_table, std::make_integer_sequence<int, TDW_SQL_GUID - TDW_SQL_CHAR + 1>());
    }

    AutoPtr<ISqlToCConverter> CreateOptimizedEncodingConverter(EncodingType in_sourceEncoding,
                                                               EncodingType in_targetEncoding,
                                                               const SqlTypeMetadata& in_source,
                                                               const SqlCTypeMetadata& in_target)
    {
        // The visitor turns two run-time encodings into a functor type, passed to the first lambda
        // as a tag. For a pair without an optimised functor the second lambda yields an empty
        // pointer, which callers must check for.
        return VisitOptimizedEncodingFunctor(
            in_sourceEncoding, in_targetEncoding,
            [&](auto in_functor) {
                using F = typename decltype(in_functor)::type;
                return AutoPtr<ISqlToCConverter>(new QrvSqlToCConverter<F>(in_source, in_target, nullptr));
            },
            []() { return AutoPtr<ISqlToCConverter>(); });
    }

    AutoPtr<ISqlToCConverter>& CreateCharToCharSqlToCConverter(AutoPtr<ISqlToCConverter>& out_converter,
                                                               SqlTypeMetadata* in_source,
                                                               SqlCTypeMetadata* in_target, IConversionSettings*)
    {
        // Unlike the optimised choice above, no fallback is passed here. The new converter
        // replaces what out_converter held, and the same reference is returned.
        out_converter = VisitCharToCharFunctor(in_source->GetEncoding(), in_target->GetEncoding(),
                                               [&](auto in_functor) {
                                                   using F = typename decltype(in_functor)::type;
                                                   return AutoPtr<ISqlToCConverter>(
                                                       new QrvSqlToCConverter<F>(*in_source, *in_target, nullptr));
                                               });
        return out_converter;
    }
}
}
