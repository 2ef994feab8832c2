// ETDdlMaterializer: the execution statements of the DDL statements, and the
// columns of a new table made from its query.
#include "SQLEngine/Materializer/ETDdlMaterializer.h"

#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/TableSpecification.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Statement/ETCreateTableAsSelectStatement.h"
#include "SQLEngine/ETree/Statement/ETDdlStatements.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The columns of the new table: the query's types and column
        /// metadata, named by the statement's list when it has one.
        Support::AutoPtr<DSI::IColumns> NewTableColumns(ETRelationalExpr& in_query,
                                                        const std::vector<quarn_wstring>& in_columnList)
        {
            // The loop below visits the query's columns in order, so the new table has the same
            // number of columns in the same order.
            Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
            const quarn_uint16 count = in_query.GetColumnCount();
            for (quarn_uint16 columnNum = 0; columnNum < count; ++columnNum)
            {
                // Type and column metadata are cloned, so naming the new column below changes the
                // copy and leaves the query's own column as it was.
                DSI::IColumn* source = in_query.GetColumn(columnNum);
                Support::AutoPtr<Support::SqlTypeMetadata> type(source->GetMetadata()->Clone());
                Support::AutoPtr<DSI::DSIColumnMetadata> metadata(source->GetColumnMetadata()->Clone());
                if (!in_columnList.empty())
                {
                    // Names pair with query columns by position, so a non-empty list needs a name
                    // for each column of the query: with the list (x, y) over SELECT a, b, the
                    // column of a is named x and that of b is named y.
                    QUARN_ASSERT((columnNum < in_columnList.size()) && "columnNum < columnList.size()");
                    metadata->m_name = in_columnList[columnNum];
                }
                else
                {
                    source->GetName(metadata->m_name);
                }
                // Set after the name because it is derived from it: a null or empty name marks the
                // column as unnamed, whatever the cloned metadata said.
                metadata->m_unnamed = metadata->m_name.IsNull() || (0 == metadata->m_name.GetLength());
                columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                    new DSI::DSIResultSetColumn(std::move(type), std::move(metadata))));
            }
            return columns;
        }
    }

    // The visit methods use the materializer without another null check, so a null is refused
    // here, and the object has to stay alive as long as statements are materialized.
    ETDdlMaterializer::ETDdlMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
    {
        if (nullptr == m_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETDdlMaterializer::~ETDdlMaterializer() = default;

    // The result travels through a member: AcceptVisitor calls back the visit method for the
    // statement's kind, which stores the new statement in m_etDdlStatement. The lines after it
    // check that something was stored and hand it over to the caller.
    Support::AutoPtr<ETStatement> ETDdlMaterializer::Materialize(AEStatement* in_statement)
    {
        if (nullptr == in_statement)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        in_statement->AcceptVisitor(*this);
        QUARN_ASSERT(!m_etDdlStatement.IsNull() && "!m_etDdlStatement.IsNull()");
        return std::move(m_etDdlStatement);
    }

    void ETDdlMaterializer::VisitCreateIndex(AECreateIndex* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        m_etDdlStatement.Reset(new ETCreateIndexStatement(
            in_node->GetIndexName(), in_node->GetIndexColumns(), in_node->GetIndexType(), in_node->IsUnique(),
            Support::SharedPtr<DSIExtResultSet>(in_node->GetTable().Get()),
            m_materializer->GetExecutorContext()->GetDataEngineContext()));
    }

    // The node brings its table specification ready-made, unlike CREATE TABLE AS SELECT, where it
    // has to be built from the query's columns.
    void ETDdlMaterializer::VisitCreateTable(AECreateTable* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        m_etDdlStatement.Reset(new ETCreateTableStatement(m_materializer->GetExecutorContext()->GetDataEngineContext(),
                                                          in_node->GetTableSpecification()));
    }

    void ETDdlMaterializer::VisitCreateTableAsSelect(AECreateTableAsSelect* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        AERelationalExpr* queryNode = in_node->GetOperand();
        QUARN_ASSERT(queryNode);
        // The query comes first because the new table's columns are read from the materialized
        // result. The null means that no push-down container is offered.
        Support::AutoPtr<ETRelationalExpr> query = m_materializer->MaterializeRelationalExpr(queryNode, nullptr);
        ETMaterializerContext* context = m_materializer->GetMaterializerContext();
        QUARN_ASSERT(context);
        // Asked for only after the query has been materialized by the same materializer. Keep this
        // order, which the DML visits follow too.
        Support::AutoPtr<ETMemoryManager> manager = context->BuildETreeMemManager();

        std::vector<Support::AutoPtr<TableConstraint>> noConstraints;
        // The columns are read from *query while this method still owns it. The statement below
        // moves the query away, so the specification has to be complete before that. The
        // constraint list stays empty, so the new table gets none from here.
        Support::SharedPtr<TableSpecification> specification(
            new TableSpecification(in_node->GetCatalogName(), in_node->GetSchemaName(), in_node->GetTableName(),
                                   noConstraints, NewTableColumns(*query, in_node->GetColumnNames())));
        DSIExtExecutorContext* executorContext = m_materializer->GetExecutorContext();
        m_etDdlStatement.Reset(new ETCreateTableAsSelectStatement(
            executorContext->GetDataEngineContext(), std::move(specification), std::move(query),
            std::move(manager), executorContext->GetCancelFlag()));
    }

    void ETDdlMaterializer::VisitDropIndex(AEDropIndex* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        m_etDdlStatement.Reset(new ETDropIndexStatement(in_node->GetIndexName(),
                                                        Support::SharedPtr<DSIExtResultSet>(in_node->GetTable().Get()),
                                                        m_materializer->GetExecutorContext()->GetDataEngineContext()));
    }

    // A drop needs only the three parts of the table's name, while the index statements also pass
    // the node's table along.
    void ETDdlMaterializer::VisitDropTable(AEDropTable* in_node)
    {
        QUARN_ASSERT(in_node && "in_node");
        m_etDdlStatement.Reset(new ETDropTableStatement(in_node->GetCatalogName(), in_node->GetSchemaName(),
                                                        in_node->GetTableName(),
                                                        m_materializer->GetExecutorContext()->GetDataEngineContext()));
    }
}
}
