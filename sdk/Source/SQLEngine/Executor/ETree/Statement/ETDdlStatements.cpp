// CREATE INDEX, CREATE TABLE, DROP INDEX and DROP TABLE: the existence check
// and the data engine's or table's operation.
#include "SQLEngine/ETree/Statement/ETDdlStatements.h"

#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// The option DROP TABLE hands the data engine: always the same.
        constexpr quarn_int32 DDL_DROP_OPTION = 2;

        DSIExtDataSource* DdlDataEngine(DSIExtDataEngineContext* in_context)
        {
            QUARN_ASSERT(in_context);
            DSIExtDataSource* engine = in_context->GetDataEngine();
            QUARN_ASSERT(engine);
            return engine;
        }

        /// The table's index of the name, by the list's own letter-case rule;
        /// null when there is none (or no list).
        DSIExtIndexMetadata* FindIndex(DSIExtResultSet& in_table, const quarn_wstring& in_name)
        {
            DSIExtIndexMetadataList* indexes = in_table.GetIndexes();
            return (nullptr == indexes) ? nullptr : indexes->FindByName(in_name);
        }
    }

    void ThrowDdlNameError(QRSqlErrorType in_error, const quarn_wstring& in_name)
    {
        QR_THROW(QRSqlErrorException(in_error, Support::LocalizableStringVecBuilder(1).AddParameter(in_name).GetParameters()));
    }

    ETNode* ETDdlStatement::GetChild(quarn_size_t) const { QR_THROW_INVALID_ARGUMENT(); }

    // CREATE INDEX.

    ETCreateIndexStatement::ETCreateIndexStatement(const quarn_wstring& in_name,
                                                   const std::vector<DSIExtIndexColumn>& in_columns,
                                                   const quarn_wstring& in_indexType, bool in_isUnique,
                                                   Support::SharedPtr<DSIExtResultSet> in_table,
                                                   DSIExtDataEngineContext* in_context) :
        m_name(in_name),
        m_columns(in_columns),
        m_indexType(in_indexType),
        m_isUnique(in_isUnique),
        m_table(std::move(in_table)),
        m_deContext(in_context)
    {
        if (m_table.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETCreateIndexStatement::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitCreateIndexStatement(this);
    }

    void ETCreateIndexStatement::DoExecuteCurrentParamSet()
    {
        if (nullptr != FindIndex(*m_table, m_name))
        {
            ThrowDdlNameError(QR_ERR_INDEX_ALREADY_EXISTS, m_name);
        }
        m_table->CreateIndex(m_name, m_columns, m_indexType, m_isUnique);
    }

    // CREATE TABLE.

    ETCreateTableStatement::ETCreateTableStatement(DSIExtDataEngineContext* in_context,
                                                   Support::SharedPtr<TableSpecification> in_specification) :
        m_deContext(in_context), m_tableSpecification(std::move(in_specification))
    {
        QUARN_ASSERT((nullptr != m_deContext) && "NULL != m_deContext");
        if (m_tableSpecification.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETCreateTableStatement::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitCreateTableStatement(this);
    }

    void ETCreateTableStatement::DoExecuteCurrentParamSet()
    {
        DSIExtDataSource* engine = DdlDataEngine(m_deContext);
        const TableSpecification& specification = *m_tableSpecification;
        if (engine->DoesTableExist(specification.GetCatalogName(), specification.GetSchemaName(), specification.GetName()))
        {
            ThrowDdlNameError(QR_ERR_TABLE_OR_VIEW_ALREADY_EXISTS, specification.GetName());
        }
        engine->CreateTable(m_tableSpecification.Get());
    }

    // DROP INDEX.

    ETDropIndexStatement::ETDropIndexStatement(const quarn_wstring& in_indexName,
                                               Support::SharedPtr<DSIExtResultSet> in_table,
                                               DSIExtDataEngineContext* in_context) :
        m_indexName(in_indexName), m_table(std::move(in_table)), m_deContext(in_context)
    {
        if (m_table.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETDropIndexStatement::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitDropIndexStatement(this);
    }

    void ETDropIndexStatement::DoExecuteCurrentParamSet()
    {
        DSIExtIndexMetadata* index = FindIndex(*m_table, m_indexName);
        if (nullptr == index)
        {
            ThrowDdlNameError(QR_ERR_INDEX_NOT_FOUND, m_indexName);
        }
        m_table->DropIndex(index);
    }

    // DROP TABLE.

    ETDropTableStatement::ETDropTableStatement(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                                               const quarn_wstring& in_table, DSIExtDataEngineContext* in_context) :
        m_catalog(in_catalog), m_schema(in_schema), m_table(in_table), m_deContext(in_context)
    {
        QUARN_ASSERT((nullptr != m_deContext) && "NULL != m_deContext");
    }

    void ETDropTableStatement::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor && "in_visitor");
        in_visitor->VisitDropTableStatement(this);
    }

    void ETDropTableStatement::DoExecuteCurrentParamSet()
    {
        DSIExtDataSource* engine = DdlDataEngine(m_deContext);
        if (!engine->DoesTableExist(m_catalog, m_schema, m_table))
        {
            ThrowDdlNameError(QR_ERR_TABLE_OR_VIEW_NOT_FOUND, m_table);
        }
        engine->DropTable(m_catalog, m_schema, m_table, DDL_DROP_OPTION);
    }
}
}
