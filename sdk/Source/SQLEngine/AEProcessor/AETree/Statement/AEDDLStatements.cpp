// The data-definition statement nodes: their members, copies, log texts and
// the statement kinds they report.
#include "DSI/Core/DSIStatementKinds.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // CREATE INDEX.

    AECreateIndex::AECreateIndex(const quarn_wstring& in_indexName, const std::vector<DSIExtIndexColumn>& in_columns,
                                 const quarn_wstring& in_indexType, bool in_isUnique,
                                 Support::SharedPtr<DSIExtSimpleResultSet> in_table)
        : m_indexName(in_indexName),
          m_columns(in_columns),
          m_indexType(in_indexType),
          m_isUnique(in_isUnique),
          m_table(std::move(in_table))
    {
    }

    AECreateIndex::~AECreateIndex() = default;

    void AECreateIndex::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCreateIndex(this); }

    AECreateIndex* AECreateIndex::Clone() const
    {
        // Rebuilds the node from its members. The SharedPtr argument makes both nodes refer to one
        // result set for the table, which lives until the last holder lets go.
        return new AECreateIndex(m_indexName, m_columns, m_indexType, m_isUnique, m_table);
    }

    quarn_wstring AECreateIndex::GetLogString() const { return quarn_wstring(u"AECreateIndex"); }

    // The column list, names and table are not examined here; only the base class's checks apply.
    void AECreateIndex::Validate() { AENode::Validate(); }

    const DSI::ExecutedSQLInfo& AECreateIndex::GetExecutedSQLInfo() const
    {
        // A function-local static is initialized once, at the first call, even when several
        // threads arrive together, and the reference stays valid after the node is deleted.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_CREATE_INDEX);
        return s_info;
    }

    // CREATE TABLE.

    AECreateTable::AECreateTable(Support::SharedPtr<TableSpecification> in_tableSpecification)
        : m_tableSpecification(std::move(in_tableSpecification))
    {
        // By now in_tableSpecification has been moved from, so the null test has to look at the
        // member. A null argument throws, and no node comes into being.
        if (m_tableSpecification.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    AECreateTable::~AECreateTable() = default;

    void AECreateTable::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCreateTable(this); }

    // The specification is shared and not cloned. The constructor's null test is run again on a
    // pointer that passed it when this node was built.
    AECreateTable* AECreateTable::Clone() const { return new AECreateTable(m_tableSpecification); }

    quarn_wstring AECreateTable::GetLogString() const { return quarn_wstring(u"AECreateTable"); }

    void AECreateTable::Validate() { AENode::Validate(); }

    const DSI::ExecutedSQLInfo& AECreateTable::GetExecutedSQLInfo() const
    {
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_CREATE_TABLE);
        return s_info;
    }

    // CREATE TABLE ... AS query.

    AECreateTableAsSelect::AECreateTableAsSelect(const quarn_wstring& in_schemaName, const quarn_wstring& in_catalogName,
                                                 const quarn_wstring& in_tableName,
                                                 const std::vector<quarn_wstring>& in_columnNames,
                                                 Support::AutoPtr<AERelationalExpr> in_query)
        : AECreateTableAsSelectBase(std::move(in_query)),
          m_catalogName(in_catalogName),
          m_schemaName(in_schemaName),
          m_tableName(in_tableName),
          m_columnNames(in_columnNames)
    {
    }

    // The names are copied member by member, while the query is cloned as a tree, so later changes
    // to one statement's query do not reach the other. Expects in_other to have a query.
    AECreateTableAsSelect::AECreateTableAsSelect(const AECreateTableAsSelect& in_other)
        : AECreateTableAsSelectBase(in_other),
          m_catalogName(in_other.m_catalogName),
          m_schemaName(in_other.m_schemaName),
          m_tableName(in_other.m_tableName),
          m_columnNames(in_other.m_columnNames)
    {
        // Replaces whatever operand the base class's copy left in place with a clone that this
        // node owns.
        m_operand.Reset(in_other.GetOperand()->Clone());
        // The clone's parent link has to lead to this statement and not to the one it was copied
        // from.
        m_operand->SetParent(this);
    }

    AECreateTableAsSelect::~AECreateTableAsSelect() = default;

    void AECreateTableAsSelect::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCreateTableAsSelect(this); }

    AECreateTableAsSelect* AECreateTableAsSelect::Clone() const
    {
        // Turns a missing query into an invalid-tree error before the copy constructor would
        // dereference it.
        if (nullptr == GetOperand())
        {
            AE_THROW_INVALID_AET();
        }
        // Held in an AutoPtr so that an exception from the validator does not leak the copy; only
        // a copy that passed is detached and becomes the caller's.
        Support::AutoPtr<AECreateTableAsSelect> copy(new AECreateTableAsSelect(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        return copy.Detach();
    }

    quarn_wstring AECreateTableAsSelect::GetLogString() const { return quarn_wstring(u"AECreateTableAsSelect"); }

    void AECreateTableAsSelect::Validate()
    {
        // A missing query makes the tree invalid, whatever the base class's checks would say.
        if (nullptr == GetOperand())
        {
            AE_THROW_INVALID_AET();
        }
        AENode::Validate();
    }

    const DSI::ExecutedSQLInfo& AECreateTableAsSelect::GetExecutedSQLInfo() const
    {
        // The kind is that of CREATE TABLE: code that goes by the kind sees no difference between
        // the two forms.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_CREATE_TABLE);
        return s_info;
    }

    // DROP INDEX.

    AEDropIndex::AEDropIndex(const quarn_wstring& in_indexName, Support::SharedPtr<DSIExtSimpleResultSet> in_table)
        : m_indexName(in_indexName), m_table(std::move(in_table))
    {
    }

    AEDropIndex::~AEDropIndex() = default;

    void AEDropIndex::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitDropIndex(this); }

    // The index name goes to the constructor again and the table reference is shared, so no result
    // set is duplicated.
    AEDropIndex* AEDropIndex::Clone() const { return new AEDropIndex(m_indexName, m_table); }

    quarn_wstring AEDropIndex::GetLogString() const { return quarn_wstring(u"AEDropIndex"); }

    void AEDropIndex::Validate() { AENode::Validate(); }

    const DSI::ExecutedSQLInfo& AEDropIndex::GetExecutedSQLInfo() const
    {
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_DROP_INDEX);
        return s_info;
    }

    // DROP TABLE.

    AEDropTable::AEDropTable(const quarn_wstring& in_catalogName, const quarn_wstring& in_schemaName,
                             const quarn_wstring& in_tableName)
        : m_catalogName(in_catalogName), m_schemaName(in_schemaName), m_tableName(in_tableName)
    {
    }

    AEDropTable::~AEDropTable() = default;

    void AEDropTable::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitDropTable(this); }

    // The three names are all strings, so the compiler would not notice a swap: they must stay in
    // the constructor's order of catalog, schema, table. AECreateTableAsSelect's constructor takes
    // the schema first.
    AEDropTable* AEDropTable::Clone() const { return new AEDropTable(m_catalogName, m_schemaName, m_tableName); }

    quarn_wstring AEDropTable::GetLogString() const { return quarn_wstring(u"AEDropTable"); }

    void AEDropTable::Validate() { AENode::Validate(); }

    const DSI::ExecutedSQLInfo& AEDropTable::GetExecutedSQLInfo() const
    {
        // Made once for all AEDropTable nodes, at the first request.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_DROP_TABLE);
        return s_info;
    }
}
}
