// DSIExtSortedResultSet: the copy into the sorted table and the reads from it.
#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"

#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortSupport.h"
#include "SQLEngine/ETree/TemporaryTable/ETStandaloneMemoryContext.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortedTemporaryTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTableInfo.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The sorted table's row-block size and its resident blocks.
        const quarn_uint64 SORTED_RESULT_BLOCK_SIZE = 1048576;
        const quarn_uint32 SORTED_RESULT_BLOCKS = 8;
    }

    // Stands in as the memory context when the caller passes no engine context. Memory records are
    // cleaned up under this object's address, so it has to outlive the sorted table built on it.
    class DSIExtSortedResultSet::OwnContext final : public ETStandaloneMemoryContext
    {
    };

    // Does all the work up front: the constructor reads the source to its end and sorts the copy,
    // so an error from the source surfaces here and not at the first Move. in_context may be null;
    // the set then runs on a memory context of its own.
    DSIExtSortedResultSet::DSIExtSortedResultSet(DSI::IStatement* in_statement, DSIExtDataEngineContext* in_context,
                                                 Support::AutoPtr<DSI::IResult> in_source,
                                                 const ETSortSpecs& in_sortSpecs, quarn_int32 in_comparatorOption,
                                                 quarn_uint32 in_nullCollation, bool in_compress) :
        m_statement(in_statement),
        m_context(in_context),
        m_source(std::move(in_source)),
        m_comparatorOption(in_comparatorOption)
    {
        // Tests the member because in_source was already moved from in the initializer list.
        if (m_source.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        DSI::IColumns* columns = m_source->GetSelectColumns();
        QUARN_ASSERT(columns);
        DSI::IMemoryContext* memoryContext = nullptr;
        if (nullptr == m_context)
        {
            m_ownContext = Support::MakeAutoPtr<OwnContext>();
            memoryContext = m_ownContext.Get();
        }
        else
        {
            memoryContext = m_context->GetMemoryContext();
        }
        // Wraps the source's columns and the requested sort keys for the table. The table is built
        // from this object's columns and specs, not from in_sortSpecs directly, and CopyRows
        // writes the row ordinal through it.
        m_tableColumns = Support::MakeAutoPtr<ETSortTableColumns>(columns, in_sortSpecs);
        Support::AutoPtr<ETTemporaryTableInfo> info(new ETTemporaryTableInfo(
            m_statement, memoryContext, in_compress, m_tableColumns->GetColumns(), m_source.Get()));
        // The table receives the address of m_isCanceled rather than its value, and info carries a
        // plain pointer to the source. Both must stay in place for as long as the table exists.
        m_sortedTable = Support::MakeAutoPtr<ETSortedTemporaryTable>(
            memoryContext, m_tableColumns->GetSortSpecs(), std::move(info), nullptr, SORTED_RESULT_BLOCK_SIZE, SORTED_RESULT_BLOCKS,
            &m_isCanceled, (nullptr == m_context) ? nullptr : m_context->GetEngineServices(), in_nullCollation,
            in_compress);
        try
        {
            CopyRows();
        }
        catch (...)
        {
            // The destructor does not run when a constructor throws, so its cleanup is repeated
            // here. The table goes before the records of the memory context it was built with.
            m_sortedTable.Reset();
            if (m_ownContext)
            {
                DSI::MemoryManager::GetInstance()->CleanupMemoryRecords(m_ownContext.Get());
            }
            throw;
        }
    }

    DSIExtSortedResultSet::~DSIExtSortedResultSet()
    {
        // The table describes its cells by the source's columns: it goes first.
        m_sortedTable.Reset();
        m_source.Reset();
        if (m_ownContext)
        {
            // Only a context made by this object is cleaned up. With an engine context
            // m_ownContext is empty, and that context's records are left alone.
            DSI::MemoryManager::GetInstance()->CleanupMemoryRecords(m_ownContext.Get());
        }
    }

    // Moves every source row into the table, then closes the source's cursor and sorts. The
    // constructor calls it once, after the table exists.
    void DSIExtSortedResultSet::CopyRows()
    {
        DSI::IColumns* columns = m_source->GetSelectColumns();
        const quarn_uint16 count = columns->GetColumnCount();
        Support::SqlDataFactory* factory = nullptr;
        // Both the statement and its connection may be missing. The connection's factory is
        // preferred, since it decides which data objects hold the values; the shared singleton is
        // the fallback.
        if ((nullptr != m_statement) && (nullptr != m_statement->GetParentConnection()))
        {
            factory = m_statement->GetParentConnection()->GetSqlDataFactory();
        }
        if (nullptr == factory)
        {
            factory = Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
        }
        QUARN_ASSERT(factory);

        // One value per column, reused for every row.
        std::vector<Support::AutoPtr<Support::SqlData>> values;
        values.reserve(count);
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            // Columns are marked as needed before the first Move, because the copy reads every one
            // of them whatever the caller asks for later.
            m_source->SetDataNeeded(column, true);
            values.push_back(factory->CreateNewSqlData(columns->GetColumn(column)->GetMetadata()));
        }

        for (quarn_uint64 row = 0; m_source->Move(DSI::DSI_DIR_NEXT, 1); ++row)
        {
            m_sortedTable->AppendRow();
            for (quarn_uint16 column = 0; column < count; ++column)
            {
                Support::SqlData* value = values[column].Get();
                // The value object still carries the previous row's state. Without this reset, a
                // NULL in row 1 could survive into row 2 if the source writes only the data.
                value->SetNull(false);
                bool more = m_source->RetrieveData(column, value, static_cast<quarn_signed_native>(0),
                                                   static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
                // Three conditions must hold before more pieces are gathered: the source reports
                // more data, the value is not NULL, and the type is not a LOB. A LOB keeps just
                // its first piece here.
                if (more && !value->IsNull() && !value->GetMetadata()->IsLOBType())
                {
                    // A source that hands a value out in pieces even when
                    // asked for all of it is read to the end: the row holds
                    // the value whole.
                    ETRelationalRetriever::GatherPieces(*value, [&](Support::SqlData& io_piece, quarn_int64 in_offset) {
                        // GatherPieces supplies the offset for each further read; the column stays
                        // the one of the current pass.
                        return m_source->RetrieveData(column, &io_piece, static_cast<quarn_signed_native>(in_offset),
                                                      static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
                    }, factory);
                }
                // A long value's first piece goes into the row; the table's
                // long-data cache reads the whole value from the source.
                m_sortedTable->WriteData(column, value, 0);
            }
            // Numbers the rows in source order from 0, so the third row read gets 2. It comes
            // after the column loop, which covers only the source's own columns.
            m_tableColumns->WriteOrdinal(*m_sortedTable, row);
        }
        // The cursor can close once the last row is copied, but the source object is kept: it
        // still answers GetSelectColumns and serves the table's long data.
        m_source->CloseCursor();
        m_sortedTable->Sort();
    }

    quarn_unsigned_native DSIExtSortedResultSet::BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*)
    {
        QUARN_THROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"FuncNotSupported")));
    }

    void DSIExtSortedResultSet::CloseCursor() { m_sortedTable->CloseCursor(); }

    bool DSIExtSortedResultSet::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
    {
        // Grows the list on demand and fills the gap with false. Marking column 4 on an empty list
        // makes five entries, of which 0 to 3 read as not needed.
        if (in_column >= m_dataNeeded.size())
        {
            m_dataNeeded.resize(static_cast<size_t>(in_column) + 1, false);
        }
        m_dataNeeded[in_column] = in_needed;
        return in_needed;
    }

    bool DSIExtSortedResultSet::GetDataNeeded(quarn_uint16 in_column)
    {
        // A column beyond the list was never marked and counts as not needed, so no range error
        // arises here.
        return (in_column < m_dataNeeded.size()) && m_dataNeeded[in_column];
    }

    bool DSIExtSortedResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                             quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(io_data);
        // The limit is the source's column count, not the table's. With five source columns, 0 to
        // 4 pass and 5 throws, which keeps the table's additional data out of the caller's reach.
        if (in_column >= m_source->GetSelectColumns()->GetColumnCount())
        {
            QUARN_THROW(DSI::BadColumnException(quarn_wstring(u"InvalidColumnNum"),
                                                {Support::NumberConverter::ConvertUInt32ToWString(in_column)}));
        }
        return m_sortedTable->RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }

    bool DSIExtSortedResultSet::TryGetRowCount(quarn_uint64& out_rowCount)
    {
        // The count is exact from the start, as the constructor has already copied every row;
        // hence the unconditional true.
        out_rowCount = m_sortedTable->GetRowCount();
        return true;
    }

    DSI::IColumns* DSIExtSortedResultSet::GetSelectColumns() { return m_source->GetSelectColumns(); }

    void DSIExtSortedResultSet::SetCursorType(quarn_int32 in_cursorType)
    {
        // Nothing is stored: forward-only is accepted silently and any other type throws.
        if (DSI::DSI_FORWARD_ONLY != in_cursorType)
        {
            QUARN_THROW(DSI::DSIException(quarn_wstring(u"CursorTypeNotSupported"),
                                          {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)}));
        }
    }

    bool DSIExtSortedResultSet::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        // The first call ignores both arguments and passes 0, 0 to the table; later calls hand
        // theirs through unchanged. m_moved is set before the table moves, so a first move that
        // fails still counts as the first.
        if (!m_moved)
        {
            m_moved = true;
            return m_sortedTable->Move(0, 0);
        }
        return m_sortedTable->Move(in_direction, in_offset);
    }
}
}
