// AECreateTableAsSelect: CREATE TABLE ... AS a query, the table's columns taken
// from the query's.
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"

#include "DSI/Core/DSIStatementKinds.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/AECloneValidator.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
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

    // Makes a deep copy of the query, so the two statements do not share one query tree. The
    // source must have a query, since it is dereferenced here; Clone tests for that first.
    AECreateTableAsSelect::AECreateTableAsSelect(const AECreateTableAsSelect& in_other)
        : AECreateTableAsSelectBase(in_other),
          m_catalogName(in_other.m_catalogName),
          m_schemaName(in_other.m_schemaName),
          m_tableName(in_other.m_tableName),
          m_columnNames(in_other.m_columnNames)
    {
        m_operand.Reset(in_other.GetOperand()->Clone());
        // The cloned query has to name this node as its parent, or walking up from it would not
        // reach the copy.
        m_operand->SetParent(this);
    }

    AECreateTableAsSelect::~AECreateTableAsSelect() = default;

    void AECreateTableAsSelect::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitCreateTableAsSelect(this); }

    AECreateTableAsSelect* AECreateTableAsSelect::Clone() const
    {
        // Has to come before the copy constructor, which calls Clone on the query.
        if (nullptr == GetOperand())
        {
            AE_THROW_INVALID_AET();
        }
        // The AutoPtr owns the copy while it is checked: if the validator throws, the copy is
        // freed. Detach then hands ownership to the caller.
        Support::AutoPtr<AECreateTableAsSelect> copy(new AECreateTableAsSelect(*this));
        AECloneValidator validator;
        validator.Validate(copy.Get());
        return copy.Detach();
    }

    quarn_wstring AECreateTableAsSelect::GetLogString() const { return quarn_wstring(u"AECreateTableAsSelect"); }

    void AECreateTableAsSelect::Validate()
    {
        // A statement without its query is rejected before the base class's checks run.
        if (nullptr == GetOperand())
        {
            AE_THROW_INVALID_AET();
        }
        AENode::Validate();
    }

    const DSI::ExecutedSQLInfo& AECreateTableAsSelect::GetExecutedSQLInfo() const
    {
        // Reports the same kind as a plain CREATE TABLE, so the kind alone does not tell the two
        // statements apart.
        static const DSI::ExecutedSQLInfo s_info = MakeExecutedSQLInfo(DSI::DSI_STMT_KIND_CREATE_TABLE);
        return s_info;
    }
}
}
