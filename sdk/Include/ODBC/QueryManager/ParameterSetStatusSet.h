// ParameterSetStatusSet: how each parameter set of an execution went.  The
// data store executor speaks its own five status codes by dense set number;
// the entries live in the application's parameter status array (one per
// application row, ignored rows included and left SQL_PARAM_UNUSED) or in
// an internal array when the application gave none.  Counters kept on every
// change answer whether any set failed or succeeded and how many rows count
// as processed without scanning the array.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "DSI/Core/IParameterSet.h"

namespace Quarn
{
namespace ODBC
{
    class ParameterSets;

    class ParameterSetStatusSet : public DSI::IParameterSetStatusSet
    {
    public:
        /// in_applicationArray: the IPD's SQL_DESC_ARRAY_STATUS_PTR, or null
        /// for the internal array.  Every entry becomes SQL_PARAM_UNUSED.
        ParameterSetStatusSet(SQLUSMALLINT* in_applicationArray, ParameterSets& in_sets);

        /// The array in use becomes the one the IPD holds now (null: the internal one).
        void AttachStatusArray(SQLUSMALLINT* in_applicationArray);

        DSI::DSIParamSetStatus GetStatus(quarn_uint32 in_statusIndex) override;
        void SetStatus(quarn_uint32 in_statusIndex, DSI::DSIParamSetStatus in_status) override;
        void MarkOutcomeUnknown(quarn_uint32 in_statusIndex) override;
        quarn_uint32 GetStatusSetCount() override;
        bool IsEmpty() override { return 0 == GetStatusSetCount(); }

        bool AnyParameterSetFailed() const;
        bool AnyParameterSetSucceeded() const { return m_numSuccessfulSets > 0; }
        /// What SQL_DESC_ROWS_PROCESSED_PTR receives.
        quarn_uint32 GetNumProcessedSets() const;

        /// The entry of a 0-based application row, as the application sees it.
        SQLUSMALLINT GetEntry(quarn_uint32 in_row) const { return m_array[in_row]; }

        /// Whether the 0-based application row failed with its writes sent
        /// and their outcome not known (MarkOutcomeUnknown).
        bool IsOutcomeUnknown(quarn_uint32 in_row) const
        {
            return (in_row < m_outcomeUnknown.size()) && m_outcomeUnknown[in_row];
        }

    private:
        quarn_uint32 RowOf(quarn_uint32 in_statusIndex);
        void UseInternalArray();

        std::vector<SQLUSMALLINT> m_internalArray;
        SQLUSMALLINT* m_array = nullptr;
        ParameterSets& m_paramSets;
        quarn_uint32 m_highestSetSet = 0;
        quarn_uint32 m_numSuccessfulSets = 0;
        quarn_uint32 m_numUnusedSets;
        // By application row; empty until a set is marked.
        std::vector<bool> m_outcomeUnknown;
    };
}
}
