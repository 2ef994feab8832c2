// DSIExtSortedResultSet: the copy into the sorted table and the reads from it.
#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/ETMemoryTemporaryTable.h"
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
        /// The sorted table's row-block size.
        const quarn_uint32 SORTED_RESULT_BLOCK_SIZE = 1048576;
    }

    DSIExtSortedResultSet::DSIExtSortedResultSet(DSI::IStatement* in_statement, DSIExtDataEngineContext* in_context,
                                                 Support::AutoPtr<DSI::IResult> in_source,
                                                 const ETSortSpecs& in_sortSpecs, quarn_int32 in_comparatorOption,
                                                 quarn_uint32 in_nullCollation, bool in_compress) :
        m_statement(in_statement),
        m_context(in_context),
        m_source(std::move(in_source)),
        m_comparatorOption(in_comparatorOption)
    {
        if (m_source.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        DSI::IColumns* columns = m_source->GetSelectColumns();
        QUARN_ASSERT(columns);
        m_sortedTable = std::make_unique<ETMemorySortedTemporaryTable>(columns, in_sortSpecs, in_nullCollation,
                                                                       &m_isCanceled, in_compress,
                                                                       SORTED_RESULT_BLOCK_SIZE,
                                                                       (nullptr == m_context) ? nullptr
                                                                                              : m_context->GetMemoryContext(),
                                                                       (nullptr == m_context) ? nullptr
                                                                                              : m_context->GetEngineServices());
        CopyRows();
    }

    DSIExtSortedResultSet::~DSIExtSortedResultSet()
    {
        // The table describes its cells by the source's columns: it goes first.
        m_sortedTable.reset();
        m_source.Reset();
    }

    void DSIExtSortedResultSet::CopyRows()
    {
        DSI::IColumns* columns = m_source->GetSelectColumns();
        const quarn_uint16 count = columns->GetColumnCount();
        Support::SqlDataFactory* factory = nullptr;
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
            m_source->SetDataNeeded(column, true);
            values.push_back(factory->CreateNewSqlData(columns->GetColumn(column)->GetMetadata()));
        }

        while (m_source->Move(DSI::DSI_DIR_NEXT, 1))
        {
            m_sortedTable->AppendRow();
            for (quarn_uint16 column = 0; column < count; ++column)
            {
                Support::SqlData* value = values[column].Get();
                value->SetNull(false);
                bool more = m_source->RetrieveData(column, value, static_cast<quarn_signed_native>(0),
                                                   static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
                m_sortedTable->WriteData(column, value, 0);
                // A source that hands a long value out in pieces even when
                // asked for all of it is read to the end.
                quarn_int64 offset = 0;
                while (more && !value->IsNull() && (0 < value->GetLength()))
                {
                    offset += value->GetLength();
                    more = m_source->RetrieveData(column, value, static_cast<quarn_signed_native>(offset),
                                                  static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
                    if (!value->IsNull())
                    {
                        m_sortedTable->WriteData(column, value, offset);
                    }
                }
            }
        }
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
        if (in_column >= m_dataNeeded.size())
        {
            m_dataNeeded.resize(static_cast<size_t>(in_column) + 1, false);
        }
        m_dataNeeded[in_column] = in_needed;
        return in_needed;
    }

    bool DSIExtSortedResultSet::GetDataNeeded(quarn_uint16 in_column)
    {
        return (in_column < m_dataNeeded.size()) && m_dataNeeded[in_column];
    }

    bool DSIExtSortedResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                             quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(io_data);
        if (in_column >= m_sortedTable->GetColumnCount())
        {
            QUARN_THROW(DSI::BadColumnException(quarn_wstring(u"InvalidColumnNum"),
                                                {Support::NumberConverter::ConvertUInt32ToWString(in_column)}));
        }
        ETDataRequest request(io_data, static_cast<quarn_int64>(in_offset),
                              static_cast<quarn_int64>(static_cast<quarn_signed_native>(in_maxSize)));
        return m_sortedTable->RetrieveData(in_column, request);
    }

    bool DSIExtSortedResultSet::TryGetRowCount(quarn_uint64& out_rowCount)
    {
        out_rowCount = m_sortedTable->GetRowCount();
        return true;
    }

    DSI::IColumns* DSIExtSortedResultSet::GetSelectColumns() { return m_source->GetSelectColumns(); }

    void DSIExtSortedResultSet::SetCursorType(quarn_int32 in_cursorType)
    {
        if (DSI::DSI_FORWARD_ONLY != in_cursorType)
        {
            QUARN_THROW(DSI::DSIException(quarn_wstring(u"CursorTypeNotSupported"),
                                          {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)}));
        }
    }

    bool DSIExtSortedResultSet::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        if (!m_moved)
        {
            m_moved = true;
            return m_sortedTable->Move(0, 0);
        }
        return m_sortedTable->Move(in_direction, in_offset);
    }
}
}
