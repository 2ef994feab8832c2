// ParameterSets: which of the application's parameter rows the data store
// sees.  Rows that the parameter operation array marks to be ignored are left
// out, so the data store walks a dense sequence of parameter sets; this
// object maps between the two numberings (and is the mapper through which
// diagnostics raised for a data store set name the application's row).
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    class ParameterSets
    {
    public:
        /// A run of consecutive rows that are all processed.
        struct Chunk
        {
            /// The run's first application row, 0-based.
            quarn_uint32 StartOffset;
            quarn_uint32 Count;
            /// The 0-based data store set of the run's first row.
            quarn_uint32 FirstDataStoreSet;
        };

        /// in_operations: the APD's operation array (SQL_PARAM_IGNORE marks a
        /// row to leave out), or null; in_hasParameters false: one set whatever the size.
        ParameterSets(SQLULEN in_arraySize, const SQLUSMALLINT* in_operations, bool in_hasParameters);

        ParameterSets(const ParameterSets& in_other);
        ParameterSets& operator=(const ParameterSets& in_other);

        static std::vector<Chunk> CreateChunks(SQLULEN in_arraySize, const SQLUSMALLINT* in_operations,
                                               bool in_hasParameters);

        quarn_uint32 GetTotalNumParameterSets() const { return m_numApplicationSets; }
        quarn_uint32 GetNumParameterSets() const { return m_numDataStoreSets; }
        const std::vector<Chunk>& GetChunks() const { return m_chunks; }

        /// A 0-based application row that is processed; its 1-based data store set.
        quarn_uint32 MapApplicationParameterSetToDSIIParameterSet(quarn_uint32 in_row) const;

        /// A 1-based data store set; its 1-based application row.  0 and
        /// negative values pass unchanged; a set out of range gives -2.
        quarn_signed_native MapDSIIParameterSetToApplicationParameterSet(quarn_signed_native in_set);

        /// A 1-based data store set that must exist; its 1-based application row.
        quarn_uint32 MapDSIIParameterSetToApplicationParameterSetStrict(quarn_uint32 in_set);

        /// Walks the application rows that are processed, in order.
        class Iterator
        {
        public:
            /// in_firstDelivered: the first processed row counts as handed out already.
            Iterator(const ParameterSets& in_sets, bool in_firstDelivered);

            /// The next processed 0-based application row; false past the last.
            bool GetNextParameterSet(quarn_uint32& out_row);

        private:
            quarn_uint32 m_numDataStoreSets;
            std::vector<Chunk>::const_iterator m_end;
            std::vector<Chunk>::const_iterator m_current;
            quarn_uint32 m_position;
        };

    private:
        /// 0-based in both numberings.
        quarn_uint32 MapInternal(quarn_uint32 in_index);

        std::vector<Chunk> m_chunks;
        quarn_uint32 m_numApplicationSets;
        quarn_uint32 m_numDataStoreSets;
        size_t m_cachedChunk = 0;
    };
}
}
