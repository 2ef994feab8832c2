// DiagRecord: one diagnostic record of a handle, and the pool through which
// a DiagManager recycles its records.
#pragma once

#include <vector>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ODBC
{
    struct DiagRecord
    {
        /// The text the record owns, when it copies its text.
        Support::quarn_wstring m_ownedText;

        /// The text: the owned one, or one that outlives the record.
        const Support::quarn_wstring* m_text = &m_ownedText;

        /// -1 for a record that concerns no row.
        quarn_signed_native m_rowNumber = -1;

        /// -1 for a record that concerns no column.
        quarn_int32 m_columnNumber = -1;

        Support::DiagState m_diagState = Support::DIAG_GENERAL_WARNING;
        Support::SQLState m_sqlState;
        quarn_int32 m_rank = 0;

        /// Whether the record was posted as a following record of the one
        /// before it (ErrorException::GetFollowingRecords): it keeps that
        /// record's rank, and so its place right after it.
        bool m_followsPrevious = false;
        quarn_int32 m_nativeErrorCode = 0;

        /// How the record is kept once a call's records reach their bound
        /// (DiagManager): one of the first by row and rank, the first error
        /// of its SQLSTATE beyond them, or always.
        enum Keep : quarn_uint8
        {
            KEPT_IN_BOUND,
            KEPT_FIRST_OF_STATE,
            KEPT_ALWAYS
        };
        Keep m_keep = KEPT_IN_BOUND;
        bool m_isError = false;
        /// Its place in the order of posting.
        quarn_uint64 m_sequence = 0;
    };

    typedef std::vector<Support::AutoPtr<DiagRecord>> DiagRecordList;

    class DiagRecordPool
    {
    public:
        /// Moves every record of the list into the pool; the list is left empty.
        void Release(DiagRecordList& io_records) noexcept;

        /// Appends a record to the list, recycled when the pool has one.
        DiagRecord& Acquire(DiagRecordList& io_records);

        /// Gives the list's last record back (a failed post).
        void ReleaseLast(DiagRecordList& io_records) noexcept;

    private:
        DiagRecordList m_spare;
    };
}
}
