// SqlToCBulkConverter: the column-at-a-time SQL-to-C converter, one class
// template over the per-value routine F of a pair.
//
// Convert walks a block of one column in either standard layout and hands
// every row that is not NULL to F, the same routine the per-value converter
// calls, so that a value converts alike on both paths.  Around the routine
// the template keeps the bound arrays' strides, marks NULL rows, turns the
// routine's 32-bit length into the application's SQLLEN word and moves the
// listener's row number, so that every result the routine posts names its
// row.  A block of a custom layout goes to ConvertCustom, which a converter of
// a data source's own overrides; here it refuses the block.
#pragma once

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace Quarn
{
namespace Support
{
    class IConversionSettings;
    class SqlCTypeMetadata;
    class SqlTypeMetadata;

    namespace SqlToCBulkDetail
    {
        /// The rows of a strided block: each cursor step adds the strides.
        class StridedRows
        {
        public:
            explicit StridedRows(const BulkStridedSourceBlock& in_block)
                : m_data(static_cast<const char*>(in_block.m_data)),
                  m_lengths(reinterpret_cast<const char*>(in_block.m_lengths)),
                  m_dataStride(in_block.m_dataStride),
                  m_lengthStride(in_block.m_lengthStride)
            {
            }

            const void* GetValue() const { return m_data; }
            quarn_int32 GetLength() const { return SqlToCDetail::Load<quarn_int32>(m_lengths); }
            void Next()
            {
                m_data += m_dataStride;
                m_lengths += m_lengthStride;
            }

        private:
            const char* m_data;
            const char* m_lengths;
            quarn_size_t m_dataStride;
            quarn_size_t m_lengthStride;
        };

        /// The rows of a block of (value, length) pairs.
        class PairRows
        {
        public:
            explicit PairRows(const BulkPairsSourceBlock& in_block) : m_pair(in_block.m_pairs) {}

            const void* GetValue() const { return m_pair->m_value; }
            quarn_int32 GetLength() const { return m_pair->m_length; }
            void Next() { ++m_pair; }

        private:
            const BulkSourcePair* m_pair;
        };

        /// The routine's room for one row: the element length as the 32-bit
        /// word the routines read.
        inline quarn_int32 GetRoutineLength(SQLLEN in_elementLength)
        {
            return static_cast<quarn_int32>(std::clamp<SQLLEN>(in_elementLength,
                                                               std::numeric_limits<quarn_int32>::min(),
                                                               std::numeric_limits<quarn_int32>::max()));
        }

        /// Brings the first in_count length words a custom conversion wrote
        /// into the application's form.  A custom conversion writes the
        /// 32-bit codes sign-extended: BULK_NULL_LENGTH is SQL_NULL_DATA, the
        /// five codes just above it are kept, any other negative word is
        /// SQL_NO_TOTAL (so a -1 it writes reads as no total, not NULL).
        inline void FinishCustomLengths(quarn_uint32 in_count, SQLLEN* io_lengths, quarn_size_t in_lengthStride)
        {
            constexpr SQLLEN nullLength = BULK_NULL_LENGTH;
            constexpr SQLLEN lastKeptCode = nullLength + 5;
            char* word = reinterpret_cast<char*>(io_lengths);
            for (quarn_uint32 row = 0; row < in_count; ++row, word += in_lengthStride)
            {
                const SQLLEN length = SqlToCDetail::Load<SQLLEN>(word);
                if (nullLength == length)
                {
                    SqlToCDetail::Store<SQLLEN>(word, SQL_NULL_DATA);
                }
                else if ((length < 0) && ((length < nullLength) || (length > lastKeptCode)))
                {
                    SqlToCDetail::Store<SQLLEN>(word, SQL_NO_TOTAL);
                }
            }
        }
    }

    template <typename F>
    class SqlToCBulkConverter : public ISqlToCBulkConverter
    {
    public:
        /// The routine's state is read from the two descriptions and the
        /// connection's conversion settings, once.
        SqlToCBulkConverter(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                            IConversionSettings* in_settings)
            : m_functor(in_source, in_target, in_settings)
        {
        }

        /// Around a routine object made from the arguments given.
        template <typename... Args>
        explicit SqlToCBulkConverter(std::in_place_t, Args&&... in_args) : m_functor(std::forward<Args>(in_args)...)
        {
        }

        SqlToCBulkConverter(const SqlToCBulkConverter&) = delete;
        SqlToCBulkConverter& operator=(const SqlToCBulkConverter&) = delete;

        /// Layouts 1 and 2: every row's word is first the element length;
        /// a NULL row gets SQL_NULL_DATA and leaves its element untouched;
        /// any other row runs the routine with the element length as its
        /// room, and its word takes the length the routine left, or
        /// SQL_NO_TOTAL for a negative one.  The row number advances after
        /// each row.  A custom layout goes to ConvertCustom; any other layout
        /// word throws InvalidArgumentException before anything is written.
        quarn_uint32 Convert(const BulkSourceBlock& in_source, void* in_target, SQLLEN in_elementLength,
                             quarn_size_t in_targetStride, SQLLEN* in_lengths, quarn_size_t in_lengthStride,
                             SqlToCBulkConversionListener* in_listener) override
        {
            switch (in_source.m_layout)
            {
                case BULK_LAYOUT_STRIDED:
                    return ConvertRows(
                        SqlToCBulkDetail::StridedRows(static_cast<const BulkStridedSourceBlock&>(in_source)),
                        in_source.m_rowCount, in_target, in_elementLength, in_targetStride, in_lengths,
                        in_lengthStride, in_listener);
                case BULK_LAYOUT_PAIRS:
                    return ConvertRows(SqlToCBulkDetail::PairRows(static_cast<const BulkPairsSourceBlock&>(in_source)),
                                       in_source.m_rowCount, in_target, in_elementLength, in_targetStride, in_lengths,
                                       in_lengthStride, in_listener);
                default:
                    break;
            }
            if (in_source.m_layout < BULK_LAYOUT_CUSTOM_MIN)
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            const quarn_uint32 count = ConvertCustom(in_source, in_target, in_elementLength, in_targetStride,
                                                     in_lengths, in_lengthStride, in_listener);
            SqlToCBulkDetail::FinishCustomLengths(count, in_lengths, in_lengthStride);
            return count;
        }

        bool WritesFinalIndicators() const override { return true; }

        const F& GetFunctor() const { return m_functor; }

    protected:
        /// A block of a custom layout, with Convert's arguments unchanged;
        /// returns the number of length words it wrote, which Convert then
        /// brings into the application's form.  No converter here knows a
        /// custom layout: the block is refused before anything is touched.
        virtual quarn_uint32 ConvertCustom(const BulkSourceBlock&, void*, SQLLEN, quarn_size_t, SQLLEN*, quarn_size_t,
                                           SqlToCBulkConversionListener*)
        {
            QUARN_THROW_INVALID_OPERATION("SqlToCBulkConverter::ConvertCustom");
        }

    private:
        template <typename Rows>
        quarn_uint32 ConvertRows(Rows io_rows, quarn_uint32 in_rowCount, void* in_target, SQLLEN in_elementLength,
                                 quarn_size_t in_targetStride, SQLLEN* in_lengths, quarn_size_t in_lengthStride,
                                 SqlToCBulkConversionListener* in_listener)
        {
            // The listener reads the row number whenever a result is posted,
            // so it names the row being converted during every routine call
            // and the row after the block when Convert returns; between calls
            // it is counted in a local, which the stores into the arrays
            // cannot alias.
            quarn_signed_native* const rowNumber = in_listener->GetCurrentRowPointer();
            const quarn_signed_native start = *rowNumber;
            const quarn_signed_native end = start + static_cast<quarn_signed_native>(in_rowCount);
            const quarn_int32 room = SqlToCBulkDetail::GetRoutineLength(in_elementLength);
            char* target = static_cast<char*>(in_target);
            char* word = reinterpret_cast<char*>(in_lengths);
            for (quarn_signed_native row = start; row < end; ++row)
            {
                SqlToCDetail::Store<SQLLEN>(word, in_elementLength);
                const quarn_int32 sourceLength = io_rows.GetLength();
                if (BULK_NULL_LENGTH == sourceLength)
                {
                    SqlToCDetail::Store<SQLLEN>(word, SQL_NULL_DATA);
                }
                else
                {
                    *rowNumber = row;
                    quarn_int32 length = room;
                    m_functor(io_rows.GetValue(), sourceLength, target, &length, in_listener);
                    SqlToCDetail::Store<SQLLEN>(word, (length < 0) ? SQLLEN{SQL_NO_TOTAL} : SQLLEN{length});
                }
                io_rows.Next();
                word += in_lengthStride;
                if (nullptr != target)
                {
                    target += in_targetStride;
                }
            }
            if (start < end)
            {
                *rowNumber = end;
            }
            return in_rowCount;
        }

        F m_functor;
    };
}
}
