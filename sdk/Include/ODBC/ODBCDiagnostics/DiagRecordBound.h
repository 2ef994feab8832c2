// DiagRecordBound: the records one call of a handle keeps, up to their
// bound, and the tally of the records left out past it.  Every change goes
// through this class, so that the number of records in the bound, the last
// of them in reading order and the count, rows and SQLSTATEs of the left-out
// records stay true whatever is added, pushed out or removed.
#pragma once

#include <map>
#include <vector>

#include "ODBC/ODBCDiagnostics/DiagRecord.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/SQLState.h"

namespace Quarn
{
namespace ODBC
{
    class DiagRecordBound
    {
    public:
        /// The records a handle keeps of one call; one more then says how
        /// many were left out. A statement that warns for every row of
        /// millions, or an array whose every set fails, would otherwise hold
        /// a record per row and make every application that reads them (the
        /// driver manager copies each one) wait seconds to minutes. The first
        /// error of each SQLSTATE is kept beyond the bound, so that the cause
        /// of a failure is never hidden behind the records of another kind.
        static const size_t MAX_KEPT_RECORDS = 64;

        /// Whether a record is kept once the bound is reached.
        enum KeepRule
        {
            /// A warning: kept while there is room.
            KEEP_IF_ROOM,
            /// An error: also kept when no kept record has its SQLSTATE.
            KEEP_FIRST_OF_STATE,
            /// Kept whatever is there.
            KEEP_ALWAYS
        };

        /// Where a record would go: kept (and as what, pushing which record
        /// out of its place) or left out.
        struct Placement
        {
            bool m_isKept;
            DiagRecord::Keep m_keep;
            DiagRecord* m_evicted;
        };

        /// Whether a record of the rule is kept without being weighed.
        bool HasRoom(KeepRule in_rule) const
        {
            return (KEEP_ALWAYS == in_rule) || (m_boundCount < MAX_KEPT_RECORDS);
        }

        /// Where a record with the candidate's row, rank, column, order and
        /// SQLSTATE would go.
        Placement Place(const DiagRecord& in_candidate, KeepRule in_rule);

        /// A new last record to fill in, then to Settle (or to give back by
        /// AbandonLast when filling it in failed).
        DiagRecord& Acquire();
        void AbandonLast() noexcept;

        /// The record just filled in takes the place Place gave it; the
        /// record it pushed out is left out, or kept as the first error of
        /// its state.
        void Settle(DiagRecord& io_record, const Placement& in_placement);

        /// Counts a record left out.
        void Omit(quarn_signed_native in_row, Support::DiagState in_diagState, const Support::SQLState& in_sqlState);

        /// A kept record that followed a removed one (see Remove).
        struct CarriedRecord
        {
            /// The row of the removed record it followed.
            quarn_signed_native m_leaderRow;
            quarn_signed_native m_rowNumber;
            quarn_int32 m_columnNumber;
            Support::DiagState m_diagState;
            Support::SQLState m_sqlState;
            quarn_int32 m_nativeErrorCode;
            Support::quarn_wstring m_text;
        };

        /// Removes every record of the diag state, kept or left out, and
        /// answers the rows they named, each once (kept records' rows first).
        /// With out_followers, the kept records that follow a removed one
        /// (DiagRecord::m_followsPrevious) go too, handed out there in order.
        std::vector<quarn_signed_native> Remove(Support::DiagState in_diagState,
                                                std::vector<CarriedRecord>* out_followers = nullptr);

        /// Records back to the pool, nothing left out.
        void Clear();

        /// Marks the last record as a following record of the one before it.
        void MarkLastAsFollowing();

        /// Lets in_reorder sort the kept records and set their ranks; it
        /// neither adds nor removes one.
        template <typename TReorder>
        void Reorder(TReorder in_reorder)
        {
            in_reorder(m_records);
            m_worstInBound = nullptr;
        }

        const DiagRecordList& Records() const { return m_records; }

        /// The records left out, the rows (above 0) they named, and their
        /// SQLSTATEs in the order they were first left out.
        quarn_uint64 GetOmittedRecordCount() const { return m_omittedRecords; }
        quarn_uint64 GetOmittedRowCount() const;
        std::vector<Support::SQLState> GetOmittedStates(size_t in_max) const;
        bool HasOmittedState(const Support::SQLState& in_state) const;

    private:
        /// Distinct row numbers as runs of consecutive rows: the rows of a
        /// rowset or an array come in runs, however often each is named.
        class RowRuns
        {
        public:
            void Add(quarn_signed_native in_row);
            const std::map<quarn_signed_native, quarn_signed_native>& Runs() const { return m_runs; }

        private:
            // First row of a run -> its last row.
            std::map<quarn_signed_native, quarn_signed_native> m_runs;
        };

        /// The records left out of one diag state and SQLSTATE.
        struct OmittedKind
        {
            Support::DiagState m_diagState;
            Support::SQLState m_sqlState;
            quarn_uint64 m_records = 0;
            /// Whether one of them named no row.
            bool m_hasRowless = false;
            RowRuns m_rows;
        };

        /// The last record of the bound in reading order (kept until the bound changes).
        DiagRecord* WorstInBound();

        /// Leaves a kept record out after all.
        void Drop(DiagRecord* in_record);

        DiagRecordPool m_pool;
        DiagRecordList m_records;
        size_t m_boundCount = 0;
        DiagRecord* m_worstInBound = nullptr;
        quarn_uint64 m_omittedRecords = 0;
        std::vector<OmittedKind> m_omitted;
        // The kind the last record left out was of: a statement that warns
        // for every row leaves out one kind after another.
        size_t m_lastOmittedKind = 0;
    };
}
}
