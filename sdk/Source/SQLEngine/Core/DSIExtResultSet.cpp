// DSIExtResultSet: the defaults of a data source's result set: no bulk
// fetch, no bookmarks, no indexes and no writes, each refused with the
// operation it names.
#include "SQLEngine/Core/DSIExtResultSet.h"

#include "DSI/Core/DSIException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtBookmarkSource.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    // ---------------------------------------------------------------- DSIExtResultSet

    quarn_unsigned_native DSIExtResultSet::BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*)
    {
        QR_THROW_INVALID_OPERATION("BulkFetch");
    }

    // Does nothing instead of throwing, so a caller can mark cells without first asking whether
    // the result set uses the marks.
    void DSIExtResultSet::MarkCell(const void* /* in_cellMark */) {}

    const std::vector<DSIExtRowOutcome>& DSIExtResultSet::GetLastRowOutcomes() const
    {
        // Static because it is returned by reference; the one empty vector serves every result set
        // that keeps this default.
        static const std::vector<DSIExtRowOutcome> none;
        return none;
    }

    void DSIExtResultSet::Reset()
    {
        QR_THROW_INVALID_OPERATION("Reset");
    }

    void DSIExtResultSet::SetBookmarkSource(DSIExtBookmarkSource* /* in_source */)
    {
        QR_THROW_INVALID_OPERATION("SetBookmarkSource");
    }

    // Throws before touching the first argument, so the caller's pointer keeps what it held.
    void DSIExtResultSet::OpenIndex(Support::AutoPtr<DSIExtIndex>&, DSIExtIndexMetadata*, bool, bool)
    {
        QR_THROW_INVALID_OPERATION("OpenIndex");
    }

    void DSIExtResultSet::AppendRow()
    {
        QR_THROW_INVALID_OPERATION("AppendRow");
    }

    void DSIExtResultSet::CreateIndex(const quarn_wstring&, const std::vector<DSIExtIndexColumn>&, const quarn_wstring&,
                                      bool)
    {
        QR_THROW_INVALID_OPERATION("CreateIndex");
    }

    void DSIExtResultSet::DeleteRow()
    {
        QR_THROW_INVALID_OPERATION("DeleteRow");
    }

    void DSIExtResultSet::DropIndex(DSIExtIndexMetadata*)
    {
        QR_THROW_INVALID_OPERATION("DropIndex");
    }

    void DSIExtResultSet::ResolveColumn()
    {
        QR_THROW_INVALID_OPERATION("ResolveColumn");
    }

    bool DSIExtResultSet::WriteData(quarn_uint16, Support::SqlData*, quarn_signed_native, bool)
    {
        QR_THROW_INVALID_OPERATION("WriteData");
    }

    // Bridges to the overload without columns. With an empty list the batch starts there as usual;
    // a request for columns is refused, not silently dropped.
    void DSIExtResultSet::OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native in_rowCount,
                                          const std::vector<quarn_uint16>& in_requestedColumns)
    {
        // Checked before anything else, so a refused batch has not been started.
        if (!in_requestedColumns.empty())
        {
            QR_THROW_INVALID_OPERATION("OnStartDMLBatch");
        }
        OnStartDMLBatch(in_kind, in_rowCount);
    }

    // Finishes through the overload without a result, so a batch that ends here hands none back.
    void DSIExtResultSet::OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result)
    {
        // Cleared first, so a result left from an earlier batch cannot be taken for this one's,
        // even if the next call throws.
        out_result.Reset();
        OnFinishDMLBatch();
    }
}
}
