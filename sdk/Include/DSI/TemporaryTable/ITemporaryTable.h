// ITemporaryTable: a result set that can also be written.  Rows are appended
// one at a time and filled cell by cell; a cursor then moves over them and
// reads cells, as of any result.  The defaults here are those every
// temporary table shares: all columns needed, nothing marked, no bulk fetch.
#pragma once

#include "DSI/Core/IResult.h"

namespace Quarn
{
namespace DSI
{
    class ITemporaryTable : public IResult
    {
    public:
        ~ITemporaryTable() override = default;

        bool SetDataNeeded(quarn_uint16, bool) override { return false; }
        bool GetDataNeeded(quarn_uint16) override { return true; }
        void MarkCell(const void*) override {}
        DSIResultType GetResultType() override { return RESULT_SET; }
        bool HasRowCount() override { return true; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }

        /// Adds a row, which becomes the current row.
        virtual void AppendRow() = 0;

        /// Writes a cell of the current row (long values in pieces at their offset).
        virtual bool WriteData(quarn_uint16 in_column, Support::SqlData* in_data, quarn_int32 in_offset) = 0;
    };
}
}
