// DSIExtSortedResultSet: a result in the order of a list of sort keys.  Its
// constructor copies every row of the result it wraps into a sorted temporary
// table, closes that result's cursor and sorts; the rows are then served from
// the table, forward only.  The catalog dispatch wraps every catalog result
// whose order ODBC prescribes in one.
#pragma once

#include <atomic>
#include <vector>

#include "DSI/Core/IResult.h"
#include "SQLEngine/ETree/IPushDownContainer.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IStatement;
}
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETSortTableColumns;
    class ETSortedTemporaryTable;

    class DSIExtSortedResultSet : public DSI::IResult
    {
    public:
        /// Takes the source (a null one is the invalid-argument error) and
        /// copies all of its rows. in_sortSpecs (column positions of the
        /// source's select columns, most significant first) must not be empty;
        /// in_nullCollation is the connection's DSI_CONN_NULL_COLLATION and
        /// in_compress whether DSI_CONN_SHOULD_COMPRESS is not 0. The
        /// statement may be null: the values are then made by the process's
        /// data factory. Failures of the source or the table while copying
        /// leave the constructor.
        DSIExtSortedResultSet(DSI::IStatement* in_statement, DSIExtDataEngineContext* in_context,
                              Support::AutoPtr<DSI::IResult> in_source, const ETSortSpecs& in_sortSpecs,
                              quarn_int32 in_comparatorOption, quarn_uint32 in_nullCollation, bool in_compress);
        ~DSIExtSortedResultSet() override;

        DSIExtSortedResultSet(const DSIExtSortedResultSet&) = delete;
        DSIExtSortedResultSet& operator=(const DSIExtSortedResultSet&) = delete;

        /// "FuncNotSupported".
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings) override;
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }

        /// Drops the sorted rows.
        void CloseCursor() override;
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;

        using DSI::IResult::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;

        /// Nothing is marked.
        void MarkCell(const void*) override {}
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }

        /// The number of sorted rows is always known.
        bool HasRowCount() override { return true; }
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;

        /// The source's columns.
        DSI::IColumns* GetSelectColumns() override;

        /// Only the forward-only cursor (0); any other raises
        /// "CursorTypeNotSupported" with the type.
        void SetCursorType(quarn_int32 in_cursorType) override;
        void SetFetchRowsetSize(quarn_unsigned_native) override {}

        /// The first call goes to the first sorted row whatever it asks; the
        /// later ones pass on to the table unchanged.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        quarn_int32 GetComparatorOption() const { return m_comparatorOption; }

    private:
        void CopyRows();

        /// The memory requester of a result made outside a statement.
        class OwnContext;

        DSI::IStatement* m_statement;
        DSIExtDataEngineContext* m_context;
        Support::AutoPtr<OwnContext> m_ownContext;
        /// The sorted table's columns and keys; they outlive the table.
        Support::AutoPtr<ETSortTableColumns> m_tableColumns;
        Support::AutoPtr<ETSortedTemporaryTable> m_sortedTable;
        Support::AutoPtr<DSI::IResult> m_source;
        std::vector<bool> m_dataNeeded;
        quarn_int32 m_comparatorOption;
        bool m_moved = false;

        /// Handed to the table, whose sort stops once it is raised; nothing
        /// here raises it.
        std::atomic<bool> m_isCanceled{false};
    };
}
}
