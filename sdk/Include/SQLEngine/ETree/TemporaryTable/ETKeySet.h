// ETKeySet: the key columns of a sort or a grouping, each with the cell
// comparator of its column's type, its direction and where its NULLs go.
// A cell comparator sees only the raw bytes of two non-NULL cells; the row
// comparator (ETRowComparator.h) settles NULLs and directions.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "DSI/Client/ICollation.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/QuarnAssert.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class DSIExtEngineServices;

    /// How a comparator's cells map to order codes: unsigned 64-bit numbers
    /// that order and are equal exactly as the comparator's cells, so that a
    /// sort can compare a number made once per row instead of the cells.
    enum class ETOrderCodeKind : quarn_uint8
    {
        NONE,     // no such code
        SIGNED,   // a signed integer of m_size bytes
        UNSIGNED, // an unsigned integer of m_size bytes
        FLOAT     // a float (4 bytes) or double (8) in the order of ETFloatCellComparatorT
    };

    struct ETOrderCodeForm
    {
        ETOrderCodeKind m_kind = ETOrderCodeKind::NONE;
        quarn_uint8 m_size = 0;
    };

    /// Compares two non-NULL cells of one type: -1, 0 or 1.
    class ETCellComparator
    {
    public:
        virtual ~ETCellComparator() = default;

        /// Null pointers are assertion failures; fixed-size comparators
        /// ignore the lengths.
        virtual quarn_int32 Compare(const void* in_left, quarn_uint32 in_leftLength,
                                    const void* in_right, quarn_uint32 in_rightLength) = 0;

        /// The order code of the cells; none unless the comparator is one of
        /// the built-in numeric ones below.
        virtual ETOrderCodeForm GetOrderCodeForm() const { return ETOrderCodeForm(); }
    };

    /// The order code of a non-NULL cell of the form (not NONE).
    quarn_uint64 MakeOrderCode(const ETOrderCodeForm& in_form, const void* in_cell);

    /// The two non-NULL cells of a fixed-size comparator read as T.
    template <typename T>
    void ReadCells(const void* in_left, const void* in_right, T& out_left, T& out_right)
    {
        QUARN_ASSERT(in_left);
        QUARN_ASSERT(in_right);
        std::memcpy(&out_left, in_left, sizeof(T));
        std::memcpy(&out_right, in_right, sizeof(T));
    }

    /// Three-way order of two cells read as T through T's own less-than.
    /// Over float and double a NaN equals every value.
    template <typename T>
    class ETCellComparatorT final : public ETCellComparator
    {
    public:
        quarn_int32 Compare(const void* in_left, quarn_uint32, const void* in_right, quarn_uint32) override
        {
            T left;
            T right;
            ReadCells(in_left, in_right, left, right);
            if (left < right)
            {
                return -1;
            }
            return (right < left) ? 1 : 0;
        }

        ETOrderCodeForm GetOrderCodeForm() const override
        {
            if constexpr (std::is_integral_v<T> && (sizeof(T) <= 8))
            {
                return ETOrderCodeForm{std::is_signed_v<T> ? ETOrderCodeKind::SIGNED : ETOrderCodeKind::UNSIGNED,
                                       static_cast<quarn_uint8>(sizeof(T))};
            }
            else
            {
                return ETOrderCodeForm();
            }
        }
    };

    /// A total order of float or double cells: two NaNs are equal, a NaN
    /// orders after every other value (+infinity included), -0.0 equals +0.0.
    template <typename T>
    class ETFloatCellComparatorT final : public ETCellComparator
    {
    public:
        quarn_int32 Compare(const void* in_left, quarn_uint32, const void* in_right, quarn_uint32) override
        {
            T left;
            T right;
            ReadCells(in_left, in_right, left, right);
            if (std::isnan(left))
            {
                return std::isnan(right) ? 0 : 1;
            }
            if (std::isnan(right))
            {
                return -1;
            }
            if (right > left)
            {
                return -1;
            }
            return (left > right) ? 1 : 0;
        }

        ETOrderCodeForm GetOrderCodeForm() const override
        {
            if constexpr ((sizeof(T) == 4) || (sizeof(T) == 8))
            {
                return ETOrderCodeForm{ETOrderCodeKind::FLOAT, static_cast<quarn_uint8>(sizeof(T))};
            }
            else
            {
                return ETOrderCodeForm();
            }
        }
    };

    /// Unsigned bytes over the shorter length; on a common prefix the
    /// shorter cell orders first.
    class ETBinaryCellComparator final : public ETCellComparator
    {
    public:
        quarn_int32 Compare(const void* in_left, quarn_uint32 in_leftLength, const void* in_right,
                            quarn_uint32 in_rightLength) override;
    };

    /// Character cells in the column's encoding through the owned collator
    /// (a null one throws the invalid-argument error).
    class ETCharCellComparator : public ETCellComparator
    {
    public:
        explicit ETCharCellComparator(Support::AutoPtr<DSI::ICollator> in_collator);

        quarn_int32 Compare(const void* in_left, quarn_uint32 in_leftLength, const void* in_right,
                            quarn_uint32 in_rightLength) override;

    private:
        Support::AutoPtr<DSI::ICollator> m_collator;
    };

    /// The character comparator of index key columns: the same comparison
    /// through the owned collator. The encoding the collator was made for is
    /// handed in too; it is not kept.
    class ETTrimCharCellComparator final : public ETCharCellComparator
    {
    public:
        ETTrimCharCellComparator(Support::AutoPtr<DSI::ICollator> in_collator, Support::EncodingType in_encoding);
    };

    /// The comparator of a sort key over the type: NaN orders after every
    /// other floating-point value and equals another NaN; character values
    /// compare through a collator of in_collation for the type's encoding.
    /// A type no comparator exists for raises "InvalidSqlDataType".
    Support::AutoPtr<ETCellComparator> CreateKeyCellComparator(const Support::SqlTypeMetadata* in_metadata,
                                                               DSI::ICollation* in_collation);

    /// The data engine's own comparator for the type, or null when
    /// in_provider is null, has no cell-comparator factory, or its factory
    /// has nothing for the type.
    Support::AutoPtr<ETCellComparator> CreateCustomCellComparator(DSIExtEngineServices* in_provider,
                                                                  const Support::SqlTypeMetadata* in_metadata);

    /// The caller's description of one key column.
    struct ETColumnKeyInfo
    {
        /// A null type throws the invalid-argument error.
        ETColumnKeyInfo(quarn_uint16 in_column, const Support::SqlTypeMetadata* in_metadata,
                        Support::SharedPtr<DSI::ICollation> in_collation, bool in_isAscending);

        quarn_uint16 m_column;
        const Support::SqlTypeMetadata* m_metadata;
        Support::SharedPtr<DSI::ICollation> m_collation;
        bool m_isAscending;
    };

    /// One key of a key set.
    struct ETColumnKey
    {
        /// A null comparator throws the invalid-argument error. The key owns
        /// the comparator.
        ETColumnKey(quarn_uint16 in_column, Support::AutoPtr<ETCellComparator> in_comparator, bool in_isAscending,
                    bool in_nullsFirst);
        /// Over a comparator the caller keeps.
        ETColumnKey(quarn_uint16 in_column, ETCellComparator* in_comparator, bool in_isAscending, bool in_nullsFirst);

        quarn_uint16 m_column;
        ETCellComparator* m_cellComparator;
        /// Null when the caller keeps the comparator.
        Support::AutoPtr<ETCellComparator> m_ownedComparator;
        bool m_isAscending;
        bool m_nullsFirst;
    };

    class ETKeySet
    {
    public:
        /// One key per info, in order. in_provider (the statement's engine
        /// services, may be null) is asked for each key's comparator first;
        /// without an answer the key gets the comparator of its type.
        /// in_nullCollation is the ODBC SQL_NULL_COLLATION value (0 high,
        /// 1 low, 2 start, 4 end); any other value, an empty list or a null
        /// type throws the invalid-argument error; a type without a
        /// comparator raises "InvalidSqlDataType".
        ETKeySet(const std::vector<ETColumnKeyInfo>& in_keyInfos, DSIExtEngineServices* in_provider,
                 quarn_uint32 in_nullCollation);

        /// One ascending key, NULLs first, over a comparator the caller keeps.
        ETKeySet(ETCellComparator* in_comparator, quarn_uint16 in_column);

        ETKeySet(const ETKeySet&) = delete;
        ETKeySet& operator=(const ETKeySet&) = delete;

        const std::vector<ETColumnKey>& GetKeys() const { return m_keys; }

        /// Whether a NULL orders before every value on a key of the
        /// direction under the null collation (which must be valid).
        static bool NullsFirst(quarn_uint32 in_nullCollation, bool in_isAscending);

    private:
        void PrepareCellComparators(const std::vector<ETColumnKeyInfo>& in_keyInfos, DSIExtEngineServices* in_provider,
                                    quarn_uint32 in_nullCollation);

        std::vector<ETColumnKey> m_keys;
    };
}
}
