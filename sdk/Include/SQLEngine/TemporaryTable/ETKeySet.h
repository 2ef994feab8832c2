// ETKeySet: the key columns of a sort or a grouping, each with the cell
// comparator of its column's type, its direction and where its NULLs go.
// A cell comparator sees only the raw bytes of two non-NULL cells; the row
// comparator (ETRowComparator.h) settles NULLs and directions.
#pragma once

#include <vector>

#include "DSI/ICollation.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    /// Compares two non-NULL cells of one type: -1, 0 or 1.
    class ETCellComparator
    {
    public:
        virtual ~ETCellComparator() = default;

        /// Null pointers are assertion failures; fixed-size comparators
        /// ignore the lengths.
        virtual quarn_int32 Compare(const void* in_left, quarn_uint32 in_leftLength,
                                    const void* in_right, quarn_uint32 in_rightLength) = 0;
    };

    /// The comparator of a sort key over the type: NaN orders after every
    /// other floating-point value and equals another NaN; character values
    /// compare through a collator of in_collation for the type's encoding.
    /// A type no comparator exists for raises "InvalidSqlDataType".
    Support::AutoPtr<ETCellComparator> CreateKeyCellComparator(const Support::SqlTypeMetadata* in_metadata,
                                                               DSI::ICollation* in_collation);

    /// The ordinary comparison of REAL (in_isDouble false) or FLOAT and DOUBLE
    /// cells, under which a NaN equals every value: what index keys use.
    Support::AutoPtr<ETCellComparator> CreateOrdinaryFloatCellComparator(bool in_isDouble);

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
        /// A null comparator throws the invalid-argument error.
        ETColumnKey(quarn_uint16 in_column, ETCellComparator* in_comparator, bool in_ownsComparator,
                    bool in_isAscending, bool in_nullsFirst);

        quarn_uint16 m_column;
        ETCellComparator* m_cellComparator;
        bool m_ownsComparator;
        bool m_isAscending;
        bool m_nullsFirst;
    };

    class ETKeySet
    {
    public:
        /// One key per info, in order. in_nullCollation is the ODBC
        /// SQL_NULL_COLLATION value (0 high, 1 low, 2 start, 4 end); any other
        /// value, an empty list or a null type throws the invalid-argument
        /// error; a type without a comparator raises "InvalidSqlDataType".
        ETKeySet(const std::vector<ETColumnKeyInfo>& in_keyInfos, quarn_uint32 in_nullCollation);

        /// One ascending key, NULLs first, over a comparator the caller keeps.
        ETKeySet(ETCellComparator* in_comparator, quarn_uint16 in_column);

        ~ETKeySet();

        ETKeySet(const ETKeySet&) = delete;
        ETKeySet& operator=(const ETKeySet&) = delete;

        const std::vector<ETColumnKey>& GetKeys() const { return m_keys; }

        /// Whether a NULL orders before every value on a key of the
        /// direction under the null collation (which must be valid).
        static bool NullsFirst(quarn_uint32 in_nullCollation, bool in_isAscending);

    private:
        void PrepareCellComparators(const std::vector<ETColumnKeyInfo>& in_keyInfos, quarn_uint32 in_nullCollation);

        std::vector<ETColumnKey> m_keys;
    };
}
}
