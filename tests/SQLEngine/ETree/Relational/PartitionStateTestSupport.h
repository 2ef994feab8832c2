// Fixtures of the hash join's partition states: the inputs of a join with
// their column maps and sources, partitions written to the partition file
// with chosen hashes, the key comparator, a case-blind collation and
// decimal values.
#pragma once

#include "JoinStoreTestSupport.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <random>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHDataSource.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "Support/AutoPtr.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace QuarnRelationalTest
{
    using TextRow = std::vector<std::string>;

    // Turns a cell into printable text so that rows can be sorted and compared as strings. A cell
    // whose text is "NULL" reads the same as a missing one.
    inline std::string CellText(const Bytes& in_bytes) { return in_bytes ? *in_bytes : std::string("NULL"); }

    /// One input of a partitioned join: its rows, every column needed (the
    /// info column last in the block), key column 0, and the relational
    /// source over it that the join's partitions are made from.
    struct JoinSide
    {
        // The members are initialised in their declared order: in_types is moved into m_types
        // first, so the relation is built from m_types and not from the emptied argument. The side
        // must stay where it was built, because the source and the partitions get the addresses of
        // its members.
        JoinSide(std::vector<quarn_int16> in_types, std::vector<ByteRow> in_rows,
                 Support::SharedPtr<PartitionFile> in_file, Support::SharedPtr<DSI::ICollation> in_collation = {}) :
            m_types(std::move(in_types)), m_relation(m_types, std::move(in_rows)), m_keys{0}, m_file(std::move(in_file))
        {
            // The loop runs one past the last column on purpose: the extra entry is the info
            // column. Two types give the map {0, 1, 2} and three block columns.
            for (quarn_uint16 c = 0; c <= m_types.size(); ++c)
            {
                m_map.push_back(static_cast<quarn_int16>(c));
            }
            m_columns = static_cast<quarn_uint16>(m_types.size() + 1);
            if (!in_collation.IsNull())
            {
                // Each column gets the collation, whatever its type, and before the source is made
                // over the relation. Without one the metadata stays as the relation created it.
                for (quarn_uint16 c = 0; c < m_types.size(); ++c)
                {
                    m_relation.GetColumn(c)->GetColumnMetadata()->m_collation = in_collation;
                }
            }
            // Borrows m_relation and m_map, so it is built once both are complete and is declared
            // last, to be destroyed before them.
            m_source = Support::MakeAutoPtr<HHRelationalDataSource>(&m_relation, nullptr, &m_map, m_columns, m_file);
        }

        /// The whole input as the hash join's first partition.
        Support::AutoPtr<Partition> Whole(std::mt19937* in_engine, quarn_uint64 in_rowSize, quarn_uint32 in_blockSize)
        {
            // The partition works on a clone, so m_source remains for later calls of Whole and
            // Written.
            Support::AutoPtr<Partition> whole = Support::MakeAutoPtr<Partition>(
                m_file->GetNewPartitionNumber(), m_source->Clone(), &m_keys, in_rowSize, in_blockSize, in_engine);
            // Nothing has been cut into blocks yet, so there is no size to plan with;
            // PartitionedJoin splits such an input without asking for its block count.
            whole->SetSizeUnknown();
            return whole;
        }

        /// A partition of the file: the rows with the hashes given, in blocks
        /// of in_rowsPerBlock rows; the rows carry their hash.
        Support::AutoPtr<Partition> Written(const std::vector<ByteRow>& in_rows, const std::vector<quarn_uint64>& in_hashes,
                                           size_t in_rowsPerBlock, std::mt19937* in_engine, quarn_uint64 in_rowSize,
                                           quarn_uint32 in_blockSize, quarn_uint8 in_remainingBits = 60)
        {
            const quarn_uint64 number = m_file->GetNewPartitionNumber();
            // Takes the set-up of m_source but reads and writes under the new partition's number.
            // The pointer is handed to the partition and still used below to write the blocks.
            HHFileDataSource* source = new HHFileDataSource(*m_source, number);
            Support::AutoPtr<Partition> partition =
                Support::MakeAutoPtr<Partition>(number, source, &m_keys, in_rowSize, in_blockSize, in_engine);
            // Five rows at two per block make blocks of 2, 2 and 1 rows. No rows write no block,
            // and in_rowsPerBlock must be at least 1 for the loop to advance.
            for (size_t first = 0; first < in_rows.size(); first += in_rowsPerBlock)
            {
                std::vector<ByteRow> rows;
                for (size_t r = first; r < std::min(in_rows.size(), first + in_rowsPerBlock); ++r)
                {
                    rows.push_back(in_rows[r]);
                    // The hash fills the info column, which brings the row to m_columns cells as
                    // BlockOf expects. The cast keeps the 64 bits, so a hash with the top bit set
                    // is stored as a negative BIGINT. There must be a hash for each row, else at()
                    // throws.
                    rows.back().push_back(BigIntBytes(static_cast<quarn_int64>(in_hashes.at(r))));
                    partition->IncrementBlockCount();
                }
                source->WriteBlock(BlockOf(m_columns, rows).Get());
            }
            // The hashes were chosen by the caller and are stored with the rows; computing them
            // anew from the keys would defeat that choice.
            partition->SetComputeHashFlag(false);
            partition->SetRemainingHashBits(in_remainingBits);
            return partition;
        }

        /// The types of the relation's columns.
        std::vector<quarn_int16> m_types;
        BytesRelation m_relation;
        HHDataSource::DataNeededMap m_map;
        std::vector<quarn_uint16> m_keys;
        quarn_uint16 m_columns = 0;
        Support::SharedPtr<PartitionFile> m_file;
        Support::AutoPtr<HHRelationalDataSource> m_source;
    };

    /// The join's comparator of key 0 of the given type, under the collation.
    struct KeyComparator
    {
        KeyComparator(Support::SqlTypeMetadata* in_type, Support::SharedPtr<DSI::ICollation> in_collation) :
            m_keySet({ETColumnKeyInfo(0, in_type, std::move(in_collation), true)}, nullptr, 0), m_comparator(&m_keySet)
        {
        }

        // Declared before the comparator, which is built on its address. For the same reason a
        // KeyComparator should be used in place and not copied.
        ETKeySet m_keySet;
        ETRowComparator m_comparator;
    };
    /// ASCII letters compare and hash alike in either case.
    class CaseBlindCollation : public DSI::ICollation
    {
    public:
        class Collator : public DSI::ICollator
        {
        public:
            // Both sides are folded and then compared byte by byte: "Ab" and "aB" give 0, while
            // "ab" sorts before "ABC" because it is a prefix of it.
            quarn_int32 Compare(const void* in_first, quarn_uint32 in_firstLength, const void* in_second,
                                quarn_uint32 in_secondLength) override
            {
                const std::string first = Lower(in_first, in_firstLength);
                const std::string second = Lower(in_second, in_secondLength);
                return (first < second) ? -1 : ((second < first) ? 1 : 0);
            }
        };

        class Hasher : public Support::IHasher
        {
        public:
            // Hashes the same folded text that Compare looks at. Keys that compare equal must hash
            // equal, or a hash join would put them into different buckets and lose the match.
            quarn_uint64 Hash(const void* in_data, quarn_size_t in_length) override
            {
                const std::string lower = Lower(in_data, static_cast<quarn_uint32>(in_length));
                return Support::DSIBinaryHasher::Hash(lower.data(), lower.size(), m_seed);
            }
            quarn_uint32 SetSeed(quarn_uint32 in_seed) override { return m_seed = in_seed; }

        private:
            quarn_uint32 m_seed = 0;
        };

        static std::string Lower(const void* in_bytes, quarn_uint32 in_length)
        {
            // The length is given and not found by a terminator, so zero bytes inside the text are
            // kept.
            std::string text(static_cast<const char*>(in_bytes), in_length);
            std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
            return text;
        }

        // Sameness is identity: two objects of this class count as different collations, so
        // columns meant to share the collation need the same instance.
        bool IsSameCollation(ICollation* in_other) override { return this == in_other; }
        // The name and the id are those of the binary collation, so they can't tell the two apart;
        // only IsSameCollation does.
        const quarn_wstring& GetName() override { return m_binary->GetName(); }
        const Support::TDWGuid& GetId() override { return m_binary->GetId(); }
        Support::AutoPtr<DSI::ICollator> CreateCollator(Support::EncodingType) override
        {
            // The collator has no state, and the encoding is ignored because the folding works on
            // single bytes.
            return Support::AutoPtr<DSI::ICollator>(new Collator());
        }
        // LIKE matching, like the sort keys below, is left to the binary collation; only comparing
        // and hashing ignore case here.
        Support::AutoPtr<DSI::ILikeMatcher> CreateLikeMatcher(const void* in_pattern, quarn_int32 in_patternLength,
                                                              const void* in_escape, quarn_int32 in_escapeLength,
                                                              Support::EncodingType in_encoding) override
        {
            return m_binary->CreateLikeMatcher(in_pattern, in_patternLength, in_escape, in_escapeLength, in_encoding);
        }
        Support::AutoPtr<Support::IHasher> CreateHasher(Support::EncodingType) override
        {
            return Support::AutoPtr<Support::IHasher>(new Hasher());
        }
        Support::AutoPtr<Support::ISortKeyGetter> CreateSortKeyGetter(Support::EncodingType in_encoding) override
        {
            return m_binary->CreateSortKeyGetter(in_encoding);
        }
        bool IsSupported(quarn_int32, quarn_int32) override { return true; }

    private:
        Support::SharedPtr<DSI::ICollation> m_binary = DSI::DSIBinaryCollation::GetInstance();
    };

    // The cell is the memory image of the numeric object, not its digits as text, so its length is
    // the same for every value and it can be read back only as that type in the same build.
    inline std::string DecimalBytes(quarn_int16 in_value, quarn_int16 in_scale)
    {
        const Support::TDWExactNumericType value(in_value, in_scale);
        return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
    }
}
