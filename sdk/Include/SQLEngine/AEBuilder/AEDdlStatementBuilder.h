// AEDdlStatementBuilder: builds DDL statements (CREATE/DROP TABLE, CREATE
// TABLE AS SELECT, CREATE/DROP INDEX) into statements over the data engine
// that prepares them. Only questions are asked of the data engine here;
// nothing changes in the data source until the statement executes.
#pragma once

#include "SQLEngine/AEBuilder/AEStatementBuilderBase.h"
#include "SQLEngine/Core/TableConstraint.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"

#include <memory>
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtColumnFactory;

    class AEDdlStatementBuilder : public AEStatementBuilderBase
    {
    public:
        explicit AEDdlStatementBuilder(DSIExtDataSource* in_dataEngine) : AEStatementBuilderBase(in_dataEngine) {}

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        /// The names of a table reference after the connection's catalog and
        /// schema rules, and whether the data engine has that table.
        struct ResolvedTable
        {
            Support::quarn_wstring m_catalog;
            Support::quarn_wstring m_schema;
            Support::quarn_wstring m_table;
            bool m_exists = false;
        };

        void BuildCreateTable(PSNonTerminalParseNode& in_node);
        void BuildCreateTableAsSelect(PSNonTerminalParseNode& in_node);
        void BuildDropTable(PSNonTerminalParseNode& in_node);
        void BuildCreateIndex(PSNonTerminalParseNode& in_node);
        void BuildDropIndex(PSNonTerminalParseNode& in_node);

        /// A read-only connection refuses first, then the CREATE TABLE bit of
        /// the connection decides.
        quarn_uint32 VerifyConnectionModeAndCreateTableSupport();

        ResolvedTable ResolveTableName(PSParseNode* in_tableName);

        Support::AutoPtr<DSI::DSIResultSetColumn> CreateColumnDefinition(
            const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
            const Support::quarn_wstring& in_table, PSParseNode* in_definition, DSIExtColumnFactory* in_factory);

        /// The positions of a table's column names, by the exact name and by
        /// its case folding, so that each name of a long list is found or
        /// refused in constant time.
        class ColumnNameIndex;

        Support::AutoPtr<TableConstraint> CreateTableConstraint(PSParseNode* in_constraint,
                                                                DSI::DSIResultSetColumns* in_columns,
                                                                const ColumnNameIndex& in_names, bool in_caseSensitive);
    };
}
}
