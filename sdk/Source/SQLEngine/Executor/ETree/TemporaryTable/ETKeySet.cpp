// ETKeySet and the cell comparators of sort keys.
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"

#include <cstring>
#include <type_traits>

#include "DSI/Client/DSIBinaryCollation.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/ETree/ETComparisonTypeDispatch.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // The engine services' default (no comparator of the data source's own):
    // here, where the comparator's whole type is known to its owning pointer.
    Support::AutoPtr<ETCellComparator> DSIExtCellComparatorFactory::CreateCellComparator(
        const Support::SqlTypeMetadata*)
    {
        // An empty pointer isn't an error here: PrepareCellComparators reads it as "no custom
        // comparator" and makes the one that fits the column's type.
        return Support::AutoPtr<ETCellComparator>();
    }

namespace
{
    // Passed to ETDispatchComparisonType: Char() builds the comparator for character data, the
    // call operator the one for a fixed C++ type T. It only borrows its two pointers, so both must
    // stay valid until the dispatch returns.
    struct KeyComparatorMaker
    {
        const Support::SqlTypeMetadata* m_metadata;
        DSI::ICollation* m_collation;

        Support::AutoPtr<ETCellComparator> Char() const
        {
            // The collator is made for the column's own encoding. If the collation yields none,
            // the constructor of ETCharCellComparator throws.
            return Support::AutoPtr<ETCellComparator>(
                new ETCharCellComparator(m_collation->CreateCollator(m_metadata->GetEncoding())));
        }

        template <typename T>
        Support::AutoPtr<ETCellComparator> operator()() const
        {
            // Resolved at compile time, so just one of the two comparator templates is
            // instantiated for a given T.
            if constexpr (std::is_floating_point_v<T>)
            {
                return Support::AutoPtr<ETCellComparator>(new ETFloatCellComparatorT<T>());
            }
            else
            {
                return Support::AutoPtr<ETCellComparator>(new ETCellComparatorT<T>());
            }
        }
    };
}

    // Picks the comparator from the SQL type alone. Binary types are settled first, because they
    // compare raw bytes and need no collation; the rest goes through the type dispatch. Null
    // metadata throws, while a null collation is allowed.
    Support::AutoPtr<ETCellComparator> CreateKeyCellComparator(const Support::SqlTypeMetadata* in_metadata,
                                                               DSI::ICollation* in_collation)
    {
        if (nullptr == in_metadata)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        switch (in_metadata->GetSqlType())
        {
            case -2: // SQL_BINARY
            case -3: // SQL_VARBINARY
            case -4: // SQL_LONGVARBINARY
                return Support::AutoPtr<ETCellComparator>(new ETBinaryCellComparator());
            default:
                break;
        }
        // Declared outside the if block so that the shared pointer outlives it: in_collation is
        // only a raw pointer into this object and is still used by the dispatch below.
        Support::SharedPtr<DSI::ICollation> binary;
        if (nullptr == in_collation)
        {
            // Every column description carries a collation; one made
            // without any compares as the BINARY collation does.
            binary = DSI::DSIBinaryCollation::GetInstance();
            in_collation = binary.Get();
        }
        return ETDispatchComparisonType(in_metadata, "CreateKeyCellComparator",
                                        KeyComparatorMaker{in_metadata, in_collation});
    }

    // The result may be empty in three cases: no provider, a provider without a factory, or a
    // factory that returns nothing for this column. Callers must test it before use.
    Support::AutoPtr<ETCellComparator> CreateCustomCellComparator(DSIExtEngineServices* in_provider,
                                                                  const Support::SqlTypeMetadata* in_metadata)
    {
        if ((nullptr == in_provider) || (nullptr == in_provider->GetCellComparatorFactory()))
        {
            return Support::AutoPtr<ETCellComparator>();
        }
        return in_provider->GetCellComparatorFactory()->CreateCellComparator(in_metadata);
    }

    // Turns a cell into an unsigned 64-bit number whose order is the ascending order of the cell
    // values, so two keys can be compared without going back to the cells. It knows nothing of
    // NULL or of descending keys; the cell pointer must not be null.
    quarn_uint64 MakeOrderCode(const ETOrderCodeForm& in_form, const void* in_cell)
    {
        QUARN_ASSERT(in_cell);
        constexpr quarn_uint64 SIGN = 0x8000000000000000ULL;
        switch (in_form.m_kind)
        {
            case ETOrderCodeKind::SIGNED:
            {
                // Sign-extended, then the sign bit flipped: the most negative
                // value becomes 0.
                quarn_int64 value = 0;
                // For example, the one-byte values -1, 0 and 1 extend to 0xFF..FF, 0 and 1, and
                // after the flip become 0x7FFFFFFFFFFFFFFF, 0x8000000000000000 and
                // 0x8000000000000001, which ascend as unsigned numbers. Cells wider than a byte
                // are copied with memcpy because a cell in a row need not be aligned for its type.
                switch (in_form.m_size)
                {
                    case 1:
                        value = *static_cast<const quarn_int8*>(in_cell);
                        break;
                    case 2:
                    {
                        quarn_int16 cell;
                        std::memcpy(&cell, in_cell, sizeof(cell));
                        value = cell;
                        break;
                    }
                    case 4:
                    {
                        quarn_int32 cell;
                        std::memcpy(&cell, in_cell, sizeof(cell));
                        value = cell;
                        break;
                    }
                    default:
                        // The only width left is 8; another one would make the copy below read the
                        // wrong number of bytes.
                        QUARN_ASSERT(8 == in_form.m_size);
                        std::memcpy(&value, in_cell, sizeof(value));
                        break;
                }
                return static_cast<quarn_uint64>(value) ^ SIGN;
            }
            case ETOrderCodeKind::UNSIGNED:
            {
                // Must start at zero, since a cell shorter than 8 bytes fills only the low part.
                // The two bytes 34 12 give 0x1234.
                quarn_uint64 value = 0;
                // More than 8 bytes would write past the end of value.
                QUARN_ASSERT((0 < in_form.m_size) && (8 >= in_form.m_size));
                // Little-endian: the low bytes of the number.
                std::memcpy(&value, in_cell, in_form.m_size);
                return value;
            }
            case ETOrderCodeKind::FLOAT:
            {
                // Both widths are coded as double. Widening a float is exact, so it changes
                // neither order nor equality.
                double value = 0.0;
                if (4 == in_form.m_size)
                {
                    float cell;
                    std::memcpy(&cell, in_cell, sizeof(cell));
                    value = cell;
                }
                else
                {
                    QUARN_ASSERT(8 == in_form.m_size);
                    std::memcpy(&value, in_cell, sizeof(value));
                }
                // Every NaN after +infinity and equal to another; -0.0 is 0.
                if (std::isnan(value))
                {
                    // The highest code there is. Infinity gets 0xFFF0000000000000, so it stays
                    // below.
                    return ~0ULL;
                }
                // True for -0.0 as well, which is then overwritten by +0.0. Without this the two
                // zeros would get the different codes 0x7FFFFFFFFFFFFFFF and 0x8000000000000000.
                if (0.0 == value)
                {
                    value = 0.0;
                }
                // As examples, -2.0 (0xC000000000000000) becomes 0x3FFFFFFFFFFFFFFF, -1.0
                // (0xBFF0000000000000) becomes 0x400FFFFFFFFFFFFF, and 1.0 (0x3FF0000000000000)
                // becomes 0xBFF0000000000000. Inverting is needed for negatives because their bit
                // patterns grow as the values fall.
                quarn_uint64 bits = 0;
                std::memcpy(&bits, &value, sizeof(bits));
                // Negative numbers reversed below the positive ones.
                return (0 != (bits & SIGN)) ? ~bits : (bits | SIGN);
            }
            case ETOrderCodeKind::NONE:
            default:
                break;
        }
        // Reached for a key form that has no code; callers must not ask for one.
        QUARN_ASSERT(false);
        return 0;
    }

    // Orders by unsigned bytes over the common length, then puts the shorter value first. 01 02
    // against 01 02 00 agrees on two bytes and gives -1 because the left is shorter. No padding is
    // assumed, so trailing zero bytes count.
    quarn_int32 ETBinaryCellComparator::Compare(const void* in_left, quarn_uint32 in_leftLength, const void* in_right,
                                                quarn_uint32 in_rightLength)
    {
        QUARN_ASSERT(in_left);
        QUARN_ASSERT(in_right);
        const quarn_uint32 common = (in_leftLength < in_rightLength) ? in_leftLength : in_rightLength;
        // With an empty value on either side there is nothing to compare, and the lengths alone
        // decide.
        const int bytes = (0 == common) ? 0 : std::memcmp(in_left, in_right, common);
        if (0 != bytes)
        {
            return (bytes < 0) ? -1 : 1;
        }
        if (in_leftLength == in_rightLength)
        {
            return 0;
        }
        return (in_leftLength < in_rightLength) ? -1 : 1;
    }

    ETCharCellComparator::ETCharCellComparator(Support::AutoPtr<DSI::ICollator> in_collator) :
        m_collator(std::move(in_collator))
    {
        // Tests the member, not the parameter, which is already empty after the move.
        if (m_collator.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    quarn_int32 ETCharCellComparator::Compare(const void* in_left, quarn_uint32 in_leftLength, const void* in_right,
                                              quarn_uint32 in_rightLength)
    {
        QUARN_ASSERT(in_left);
        QUARN_ASSERT(in_right);
        QUARN_ASSERT(!m_collator.IsNull());
        const quarn_int32 order = m_collator->Compare(in_left, in_leftLength, in_right, in_rightLength);
        // Reduces a result of any size to -1, 0 or 1, the same values the binary comparator
        // returns.
        return (order < 0) ? -1 : ((order > 0) ? 1 : 0);
    }

    // Only the collator is passed on; the base constructor takes ownership of it and throws if it
    // is null.
    ETTrimCharCellComparator::ETTrimCharCellComparator(Support::AutoPtr<DSI::ICollator> in_collator,
                                                       Support::EncodingType) :
        ETCharCellComparator(std::move(in_collator))
    {
    }

    ETColumnKeyInfo::ETColumnKeyInfo(quarn_uint16 in_column, const Support::SqlTypeMetadata* in_metadata,
                                     Support::SharedPtr<DSI::ICollation> in_collation, bool in_isAscending) :
        m_column(in_column), m_metadata(in_metadata), m_collation(std::move(in_collation)), m_isAscending(in_isAscending)
    {
        // Metadata is required, since the comparator is chosen from it. A null collation is
        // accepted and replaced later by CreateKeyCellComparator.
        if (nullptr == m_metadata)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETColumnKey::ETColumnKey(quarn_uint16 in_column, Support::AutoPtr<ETCellComparator> in_comparator,
                             bool in_isAscending, bool in_nullsFirst) :
        ETColumnKey(in_column, in_comparator.Get(), in_isAscending, in_nullsFirst)
    {
        // Ownership moves only after the delegated constructor has stored and checked the raw
        // pointer. Should that constructor throw, the parameter still owns the comparator and
        // frees it.
        m_ownedComparator = std::move(in_comparator);
    }

    // Borrows the comparator: m_ownedComparator stays empty, so the caller must keep the object
    // alive as long as the key.
    ETColumnKey::ETColumnKey(quarn_uint16 in_column, ETCellComparator* in_comparator, bool in_isAscending,
                             bool in_nullsFirst) :
        m_column(in_column),
        m_cellComparator(in_comparator),
        m_isAscending(in_isAscending),
        m_nullsFirst(in_nullsFirst)
    {
        if (nullptr == m_cellComparator)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETKeySet::ETKeySet(const std::vector<ETColumnKeyInfo>& in_keyInfos, DSIExtEngineServices* in_provider,
                       quarn_uint32 in_nullCollation)
    {
        if (in_keyInfos.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        PrepareCellComparators(in_keyInfos, in_provider, in_nullCollation);
    }

    ETKeySet::ETKeySet(ETCellComparator* in_comparator, quarn_uint16 in_column)
    {
        // One ascending key with NULLs first, on a comparator that the key set doesn't own.
        m_keys.emplace_back(in_column, in_comparator, true, true);
    }

    // Codes 0 and 1 treat NULL as a value, so its place turns with the direction: code 0 gives
    // last when ascending and first when descending. Codes 2 and 4 ignore the direction, and any
    // other code throws.
    bool ETKeySet::NullsFirst(quarn_uint32 in_nullCollation, bool in_isAscending)
    {
        switch (in_nullCollation)
        {
            case 0: // NULL is the highest value
                return !in_isAscending;
            case 1: // NULL is the lowest value
                return in_isAscending;
            case 2: // NULLs first in either direction
                return true;
            case 4: // NULLs last in either direction
                return false;
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETKeySet::PrepareCellComparators(const std::vector<ETColumnKeyInfo>& in_keyInfos,
                                          DSIExtEngineServices* in_provider, quarn_uint32 in_nullCollation)
    {
        QUARN_ASSERT(!in_keyInfos.empty());
        // Refused before any key is made.
        (void)NullsFirst(in_nullCollation, true);
        m_keys.reserve(in_keyInfos.size());
        for (const ETColumnKeyInfo& info : in_keyInfos)
        {
            // The data engine's own comparator first, else the one of the type.
            Support::AutoPtr<ETCellComparator> comparator = CreateCustomCellComparator(in_provider, info.m_metadata);
            // Decided per column, so one key set can mix custom and built-in comparators.
            if (comparator.IsNull())
            {
                comparator = CreateKeyCellComparator(info.m_metadata, info.m_collation.Get());
            }
            // Keys keep the order of in_keyInfos. The NULL placement is worked out for each key
            // because directions may differ within one set.
            m_keys.emplace_back(info.m_column, std::move(comparator), info.m_isAscending,
                                NullsFirst(in_nullCollation, info.m_isAscending));
        }
    }
}
}
