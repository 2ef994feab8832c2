// ETRowComparator: the order and the equality of two rows on a key set. It
// settles NULLs with each key's nulls-first flag, applies the key's
// direction, and asks the key's cell comparator for everything else. The
// rows come from one or two row blocks (by row number), from two vectors of
// typed values (the key's column indexes a vector), compared as rows 0 and
// 1, or from two raw row buffers in a row layout.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class RowBlock;
    class RowProperties;
}
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    class ETKeySet;

    /// A row's place on the first key of a key set with order codes: NULLs
    /// that go first rank 0, values 1 with their code (inverted when
    /// descending), NULLs that go last 2. Two rows whose codes differ order
    /// as their codes; equal codes leave the order to the other keys.
    struct ETRowCode
    {
        quarn_uint64 m_value = 0;
        quarn_uint8 m_rank = 0;

        bool operator<(const ETRowCode& in_other) const
        {
            return (m_rank != in_other.m_rank) ? (m_rank < in_other.m_rank) : (m_value < in_other.m_value);
        }
        bool operator==(const ETRowCode& in_other) const
        {
            return (m_rank == in_other.m_rank) && (m_value == in_other.m_value);
        }
    };

    class ETRowComparator
    {
    public:
        using Row = std::vector<Support::SqlData*>;

        ETRowComparator() = default;

        /// A null key set is an assertion failure.
        explicit ETRowComparator(const ETKeySet* in_keySet);

        /// Compares raw row buffers in the layout (not owned); the key set
        /// comes through SetKeySet.
        explicit ETRowComparator(const DSI::RowProperties* in_rowProperties);

        /// Installs the key set (not owned); null is an assertion failure.
        void SetKeySet(const ETKeySet* in_keySet);
        bool IsKeySetSet() const { return nullptr != m_keySet; }

        /// The two rows compared next (not owned).
        void SetData(const Row* in_first, const Row* in_second);

        /// Block mode: the first row of a comparison comes from in_first,
        /// the second from in_second (not owned; may be the same block).
        void SetData(DSI::RowBlock* in_first, DSI::RowBlock* in_second);

        /// Block mode with both rows from the one block.
        void SetData(DSI::RowBlock* in_block) { SetData(in_block, in_block); }

        /// Whether row in_firstRow orders strictly before row in_secondRow.
        /// In block mode each must lie in its block; otherwise the row
        /// numbers must be 0 (the first row) and 1 (the second).
        bool operator()(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const;

        /// The same over two raw row buffers in the layout given at
        /// construction; null buffers or no layout are assertion failures.
        bool operator()(const quarn_uint8* in_rowBuffer1, const quarn_uint8* in_rowBuffer2) const;

        /// Whether the first key has order codes (ETKeySet.h); with a
        /// comparator of the data engine's own it has none.
        bool HasRowCode() const;

        /// The code of a row of the block on the first key (HasRowCode).
        ETRowCode GetRowCode(DSI::RowBlock* in_block, quarn_uint64 in_rowNumber) const;

        /// Block mode: whether the first row orders strictly before the
        /// second, given their codes; the cells of the other keys are read
        /// only when the codes are equal.
        bool operator()(const ETRowCode& in_firstCode, quarn_uint64 in_firstRow, const ETRowCode& in_secondCode,
                        quarn_uint64 in_secondRow) const
        {
            if (!(in_firstCode == in_secondCode))
            {
                return in_firstCode < in_secondCode;
            }
            return LessOnLaterKeys(in_firstRow, in_secondRow);
        }

        /// Whether the two rows are equal on every key (two NULLs are equal).
        bool AreEqual(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const;

        /// Both at once, for rows the caller holds.
        bool Less(const Row& in_first, const Row& in_second);
        bool Equal(const Row& in_first, const Row& in_second);

        /// The cell of the row (null for NULL) and its length. A decoded
        /// block cell stays valid until the block is changed.
        const void* GetCellData(quarn_uint32& out_length, quarn_uint16 in_column, quarn_uint64 in_rowNum,
                                bool in_first) const;

    private:
        /// operator() over the keys after the first.
        bool LessOnLaterKeys(quarn_uint64 in_firstRow, quarn_uint64 in_secondRow) const;

        DSI::RowBlock* m_data0 = nullptr;
        DSI::RowBlock* m_data1 = nullptr;
        const ETKeySet* m_keySet = nullptr;
        const DSI::RowProperties* m_rowProperties = nullptr;
        const Row* m_first = nullptr;
        const Row* m_second = nullptr;
        bool m_isBlockMode = false;
    };
}
}
