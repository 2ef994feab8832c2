// CREATE TABLE ... AS a query: the new table's writer filled with the query's
// rows.
#include "SQLEngine/ETree/Statement/ETCreateTableAsSelectStatement.h"

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/DSIExtTableWriter.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/ETree/ETConversionRules.h"
#include "SQLEngine/ETree/Statement/ETDMLExecutor.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        bool IsNamed(const quarn_wstring& in_name) { return !in_name.IsNull() && (0 != in_name.GetLength()); }

        /// The name "CannotCreateTable" reports: catalog, schema and table
        /// joined by the connection's catalog-name separator, or the table
        /// alone when the statement names neither a catalog nor a schema.
        quarn_wstring QualifiedTableName(DSIExtDataEngineContext* in_context, const TableSpecification& in_specification)
        {
            const bool qualify = IsNamed(in_specification.GetCatalogName()) || IsNamed(in_specification.GetSchemaName());
            quarn_wstring separator;
            if (qualify)
            {
                const Support::AttributeData* value =
                    in_context->GetConnectionProperty(DSI::DSI_CONN_CATALOG_NAME_SEPARATOR);
                if (nullptr != value)
                {
                    separator = value->GetWStringValue();
                }
            }
            return QRUtils::BuildQualifiedName(qualify, in_specification.GetCatalogName(),
                                               in_specification.GetSchemaName(), in_specification.GetName(), separator);
        }
    }

    ETCreateTableAsSelectStatement::ETCreateTableAsSelectStatement(
        DSIExtDataEngineContext* in_context, Support::SharedPtr<TableSpecification> in_specification,
        Support::AutoPtr<ETRelationalExpr> in_query, Support::AutoPtr<ETMemoryManager> in_memoryManager,
        const std::atomic<bool>* in_cancelFlag) :
        m_deContext(in_context),
        m_tableSpecification(std::move(in_specification)),
        m_relExp(std::move(in_query)),
        m_cancelFlag(in_cancelFlag),
        m_memoryManager(std::move(in_memoryManager))
    {
        QUARN_ASSERT((nullptr != m_deContext) && "NULL != m_deContext");
        if (m_tableSpecification.IsNull() || m_relExp.IsNull() || m_memoryManager.IsNull() ||
            (nullptr == m_tableSpecification->GetColumns()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        DSI::IColumns* tableSpecColumns = m_tableSpecification->GetColumns();
        const quarn_uint16 colCount = m_relExp->GetColumnCount();
        QUARN_ASSERT((colCount == tableSpecColumns->GetColumnCount()) &&
                     "colCount == tableSpecColumns->GetColumnCount()");
        m_dataRequests.reserve(colCount);
        for (quarn_uint16 column = 0; column < colCount; ++column)
        {
            Support::SqlTypeMetadata* metadata = m_relExp->GetColumn(column)->GetMetadata();
            QUARN_ASSERT(ETConversionRules::IsMetadataEqual(metadata, tableSpecColumns->GetColumn(column)->GetMetadata()) &&
                         "ETConversionRules::IsMetadataEqual");
            Support::AutoPtr<ETDataRequest> request(new ETDataRequest(metadata, false));
            request->SetMaxSize(DMLPieceSizeFor(metadata));
            m_dataRequests.push_back(std::move(request));
        }
    }

    ETCreateTableAsSelectStatement::~ETCreateTableAsSelectStatement() = default;

    void ETCreateTableAsSelectStatement::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitCreateTableAsSelectStatement(this);
    }

    void ETCreateTableAsSelectStatement::DoExecuteCurrentParamSet()
    {
        QUARN_ASSERT(m_deContext);
        DSIExtDataSource* engine = m_deContext->GetDataEngine();
        QUARN_ASSERT(engine);
        const TableSpecification& definition = *m_tableSpecification;
        const quarn_wstring catalog = definition.GetCatalogName();
        const quarn_wstring schema = definition.GetSchemaName();
        const quarn_wstring table = definition.GetName();
        if (engine->DoesTableExist(catalog, schema, table))
        {
            ThrowDdlNameError(QR_ERR_TABLE_OR_VIEW_ALREADY_EXISTS, table);
        }
        Support::AutoPtr<DSIExtTableWriter> writer = engine->BeginCreateTable(m_tableSpecification.Get());
        if (!writer)
        {
            ThrowDdlNameError(QR_ERR_CANNOT_CREATE_TABLE, QualifiedTableName(m_deContext, definition));
        }
        // On any failure below the query is closed and the memory given back
        // before the writer is deleted, unfinished.
        {
            ETDMLMemoryScope memory(*m_memoryManager);
            m_relExp->Open(ETRelationalExpr::Context());
            ETRelationalExpr::Closer closer(*m_relExp);
            Insert(*writer);
            writer->Finish();
        }
    }

    void ETCreateTableAsSelectStatement::Insert(DSIExtTableWriter& io_writer)
    {
        QUARN_ASSERT(m_relExp->IsOpen() && "m_relExp->IsOpen()");
        m_rowCount = 0;
        ETRelationalExpr& query = *m_relExp;
        const quarn_uint16 targetTableColCount = query.GetColumnCount();
        QUARN_ASSERT((targetTableColCount == m_dataRequests.size()) && "targetTableColCount == m_dataRequests.size()");
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        for (;;)
        {
            CheckDMLCanceled(m_cancelFlag);
            if (!query.Move(next))
            {
                return;
            }
            io_writer.AppendRow();
            for (quarn_uint16 column = 0; column < targetTableColCount; ++column)
            {
                WriteDMLValue(
                    io_writer, column, *m_dataRequests[column],
                    [&query, column](ETDataRequest& io_request) { return query.RetrieveData(column, io_request); },
                    DML_NO_ROW_NUMBER, static_cast<quarn_int32>(column) + 1);
            }
            ++m_rowCount;
        }
    }
}
}
