// The execution-tree statements of CREATE INDEX, CREATE TABLE, DROP INDEX and
// DROP TABLE, and ETDdlStatement, what they and CREATE TABLE AS SELECT share.
// Each runs in the row-count frame, once per parameter set: it checks whether
// its object exists, raises the standard error when it does (or does not),
// and otherwise asks the data engine or its table to do the work. None of
// them has children or a row count; nothing happens at the begin and the end
// of an execution.
#pragma once

#include <vector>

#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "SQLEngine/Core/TableSpecification.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataEngineContext;

    /// Raises the engine's SQL error with one parameter, the bare name of the
    /// index or table the statement names.
    [[noreturn]] void ThrowDdlNameError(QRSqlErrorType in_error, const quarn_wstring& in_name);

    class ETDdlStatement : public ETRowCountStatement
    {
    public:
        quarn_size_t GetChildCount() const override { return 0; }

        /// Always the invalid-argument error: there is no child.
        ETNode* GetChild(quarn_size_t in_index) const override;

        /// No row count.
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = 0;
            return false;
        }

    protected:
        void DoBeginExecution(quarn_uint32) override {}
        void DoEndExecution() override {}
    };

    class ETCreateIndexStatement : public ETDdlStatement
    {
    public:
        /// The name, columns and type are copied, the table shared; the
        /// context is kept only for the record. A null table throws the
        /// invalid-argument error.
        ETCreateIndexStatement(const quarn_wstring& in_name, const std::vector<DSIExtIndexColumn>& in_columns,
                               const quarn_wstring& in_indexType, bool in_isUnique,
                               Support::SharedPtr<DSIExtResultSet> in_table, DSIExtDataEngineContext* in_context);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CREATE_INDEX_STATEMENT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETCreateIndexStatement"); }

    protected:
        /// "IndexAlreadyExists" when the table lists an index of the name,
        /// else the table's CreateIndex.
        void DoExecuteCurrentParamSet() override;

    private:
        quarn_wstring m_name;
        std::vector<DSIExtIndexColumn> m_columns;
        quarn_wstring m_indexType;
        bool m_isUnique;
        Support::SharedPtr<DSIExtResultSet> m_table;
        DSIExtDataEngineContext* m_deContext;
    };

    class ETCreateTableStatement : public ETDdlStatement
    {
    public:
        /// A null context is a failed consistency check; a null table definition
        /// throws the invalid-argument error.
        ETCreateTableStatement(DSIExtDataEngineContext* in_context,
                               Support::SharedPtr<TableSpecification> in_specification);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CREATE_TABLE_STATEMENT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETCreateTableStatement"); }

        TableSpecification* GetTableSpecification() const { return m_tableSpecification.Get(); }

    protected:
        /// "TableOrViewAlreadyExists" when the data engine finds the table,
        /// else the data engine's CreateTable.
        void DoExecuteCurrentParamSet() override;

    private:
        DSIExtDataEngineContext* m_deContext;
        Support::SharedPtr<TableSpecification> m_tableSpecification;
    };

    class ETDropIndexStatement : public ETDdlStatement
    {
    public:
        /// A null table throws the invalid-argument error.
        ETDropIndexStatement(const quarn_wstring& in_indexName, Support::SharedPtr<DSIExtResultSet> in_table,
                             DSIExtDataEngineContext* in_context);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_DROP_INDEX_STATEMENT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETDropIndexStatement"); }

    protected:
        /// "IndexNotFound" unless the table lists an index of the name, else
        /// the table's DropIndex with the index found.
        void DoExecuteCurrentParamSet() override;

    private:
        quarn_wstring m_indexName;
        Support::SharedPtr<DSIExtResultSet> m_table;
        DSIExtDataEngineContext* m_deContext;
    };

    class ETDropTableStatement : public ETDdlStatement
    {
    public:
        /// A null context is a failed consistency check.
        ETDropTableStatement(const quarn_wstring& in_catalog, const quarn_wstring& in_schema,
                             const quarn_wstring& in_table, DSIExtDataEngineContext* in_context);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_DROP_TABLE_STATEMENT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETDropTableStatement"); }

    protected:
        /// The data engine's DropTable when it finds the table, else
        /// "TableOrViewNotFound".
        void DoExecuteCurrentParamSet() override;

    private:
        quarn_wstring m_catalog;
        quarn_wstring m_schema;
        quarn_wstring m_table;
        DSIExtDataEngineContext* m_deContext;
    };
}
}
