// CREATE TABLE and DROP TABLE of the driver's data engine: the statement's
// table becomes a CQL text run through the client.  Names come from the
// application's statement and are quoted as single CQL identifiers.
#include "DataEngine/CODataEngine.h"
#include "DataEngine/CODataEngineDDL.h"

#include "Core/DSI/COError.h"
#include "Core/Client/CassandraClient.h"
#include "Core/DSI/COStatement.h"
#include "DataEngine/CQLRequestErrors.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IColumns.h"
#include "DataEngine/COTable.h"
#include "DataEngine/Passdown/COOperationHandlerFactory.h"
#include "SQLEngine/Core/TableSpecification.h"
#include "SQLEngine/Core/TableConstraint.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sql.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // Turns the engine's table specification, or a table name, into one CQL statement and runs
        // it through the Cassandra client within the statement's cancel flag and deadline.
        // CreateTable builds its whole text first, so a definition that cannot be held is refused
        // before a request goes out; after the run it compares the written column order with the
        // kept one and posts a warning where they differ. DropTable opens the table beforehand,
        // because a virtual table must be refused. The text builders and KeptColumnOrder keep no
        // state and take the case rule as an argument, which has to be the same for both or their
        // names would disagree.
        constexpr const char* DDL_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* DDL_CLASS = "CODataEngine";

        // A CREATE TABLE that Cassandra cannot hold is the statement's fault.
        [[noreturn]] void DDLError(const char16_t* in_key)
        {
            throw Support::ErrorException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, CO_MESSAGE_COMPONENT,
                                          Support::quarn_wstring(in_key));
        }

        // The name as the table holds it: unquoted names are lower case in
        // Cassandra, as QuoteIdentifier writes them.
        Support::quarn_string DDLHeldName(DSI::IColumns* in_columns, quarn_uint16 in_index, bool in_caseSensitive)
        {
            Support::quarn_wstring wide;
            in_columns->GetColumn(in_index)->GetName(wide);
            Support::quarn_string name = wide.GetAsAnsiString(Support::ENC_UTF8);
            if (!in_caseSensitive)
            {
                // The cast to unsigned char is needed because std::tolower is undefined for
                // negative values other than EOF, and the bytes of a non-ASCII UTF-8 name are
                // negative where char is signed.
                for (char& c : name)
                {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
            }
            return name;
        }

        // Quotes one identifier only, in place on the UTF-8 copy. Schema and table go through it
        // separately and the caller puts the dot between them; quoting a joined "ks.t" would make
        // it a single name with a dot inside.
        Support::quarn_string DDLQuoted(const Support::quarn_wstring& in_name, bool in_caseSensitive)
        {
            Support::quarn_string name = in_name.GetAsAnsiString(Support::ENC_UTF8);
            QuoteIdentifier(name, in_caseSensitive);
            return name;
        }

        Support::quarn_string DDLColumnName(DSI::IColumns* in_columns, quarn_uint16 in_index, bool in_caseSensitive)
        {
            Support::quarn_wstring name;
            in_columns->GetColumn(in_index)->GetName(name);
            return DDLQuoted(name, in_caseSensitive);
        }

        // Bound as the statement's other requests are: by its query timeout
        // and its cancel; its failures take the states of CQL requests, and a
        // change the nodes were not seen to agree on answers as the same
        // text in CQL does: made, with a warning.
        void DDLRun(CassandraClient& io_client, const Support::quarn_string& in_text, DSI::IStatement* in_statement,
                    Support::ILogger* in_log)
        {
            // The cancel flag and the deadline have to be in the context before the request
            // starts, since the context is all that the client gets of the statement.
            StatementContext context;
            context.m_canceled = StatementCancelFlag(in_statement);
            context.m_callDeadline = StatementDeadline(in_statement);
            try
            {
                RunClientRequest([&]() { io_client.ExecuteStatementDirect(in_text, context); });
            }
            catch (const Support::ErrorException& e)
            {
                // True means the failure has been answered as a warning, so DDLRun returns
                // normally and CreateTable goes on to its column-order check. Otherwise the bare
                // throw passes on the very same exception, with its state and records.
                if (!PostSchemaNotAgreed(e, in_statement, in_log))
                {
                    throw;
                }
            }
        }
    }

    // The CREATE TABLE text; "CONoPrimaryKeyInCreateTable" without a
    // constraint, "COUniqueConstraintNoSupported" for a UNIQUE one,
    // "CONotNullOutsideKeyNoSupported" for a NOT NULL column outside the key.
    Support::quarn_string BuildCreateTableText(const Support::quarn_wstring& in_schema,
                                               const Support::quarn_wstring& in_table, DSI::IColumns* in_columns,
                                               const std::vector<Support::AutoPtr<SQLEngine::TableConstraint>>& in_constraints,
                                               bool in_caseSensitive)
    {
        // The PRIMARY KEY clause below is filled from the constraints alone, so without one it
        // would come out as an empty list.
        if (in_constraints.empty())
        {
            DDLError(u"CONoPrimaryKeyInCreateTable");
        }
        Support::quarn_string text = "CREATE TABLE ";
        // An empty schema leaves the table name unqualified, and Cassandra then resolves it in the
        // session's current keyspace. With schema ks, table t, columns id int and v text and the
        // key id, the finished text is CREATE TABLE ks.t (id int, v text, PRIMARY KEY (id)),
        // leaving out the identifier quotes.
        if (0 != in_schema.GetLength())
        {
            text += DDLQuoted(in_schema, in_caseSensitive) + ".";
        }
        text += DDLQuoted(in_table, in_caseSensitive) + " (";
        for (quarn_uint16 i = 0; i < in_columns->GetColumnCount(); ++i)
        {
            Support::SqlTypeMetadata* type = in_columns->GetColumn(i)->GetMetadata();
            // The type name goes into the text as it is, without quoting: it is CQL syntax such as
            // int or a collection with its brackets, not an identifier.
            text += (0 == i ? "" : ", ") + DDLColumnName(in_columns, i, in_caseSensitive) + " " +
                    type->GetTypeName().GetAsAnsiString(Support::ENC_UTF8);
        }
        // The key is written as one flat list without inner parentheses. CQL reads PRIMARY KEY (a,
        // b, c) as partition key a with the clustering columns b and c, so the order of the
        // constraint's columns decides how the rows are spread.
        text += ", PRIMARY KEY (";
        // Kept outside both loops so that the commas run on across constraints: one over a and
        // another over b and c give "a, b, c".
        bool isFirst = true;
        std::vector<bool> isKey(in_columns->GetColumnCount(), false);
        for (const Support::AutoPtr<SQLEngine::TableConstraint>& constraint : in_constraints)
        {
            // Tested before the constraint is read as a primary key. The text built so far is
            // simply dropped by the throw, and nothing has been sent.
            if (SQLEngine::TC_UNIQUE == constraint->GetConstraintKind())
            {
                DDLError(u"COUniqueConstraintNoSupported");
            }
            for (const quarn_uint16 column : constraint->GetAsPrimaryKeyConstraint()->GetColumns())
            {
                text += (isFirst ? "" : ", ") + DDLColumnName(in_columns, column, in_caseSensitive);
                isFirst = false;
                isKey[column] = true;
            }
        }
        for (quarn_uint16 i = 0; i < in_columns->GetColumnCount(); ++i)
        {
            // A key column is never null; any other Cassandra column may be,
            // so a NOT NULL there would be a promise the table cannot keep.
            if (!isKey[i] && (SQL_NO_NULLS == in_columns->GetColumn(i)->IsNullable()))
            {
                Support::quarn_wstring name;
                in_columns->GetColumn(i)->GetName(name);
                // Thrown here rather than through DDLError because the message also takes the
                // column's name, given as the statement wrote it and not lower-cased.
                throw Support::ErrorException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, CO_MESSAGE_COMPONENT,
                                              Support::quarn_wstring(u"CONotNullOutsideKeyNoSupported"), {name});
            }
        }
        // The first parenthesis closes the key list, the second the column list.
        return text + "))";
    }

    std::vector<quarn_uint16> KeptColumnOrder(DSI::IColumns* in_columns,
                                              const std::vector<Support::AutoPtr<SQLEngine::TableConstraint>>& in_constraints,
                                              bool in_caseSensitive)
    {
        const quarn_uint16 count = in_columns->GetColumnCount();
        std::vector<quarn_uint16> order;
        std::vector<bool> isKey(count, false);
        for (const Support::AutoPtr<SQLEngine::TableConstraint>& constraint : in_constraints)
        {
            if (SQLEngine::TC_PRIMARY_KEY != constraint->GetConstraintKind())
            {
                continue;
            }
            for (const quarn_uint16 column : constraint->GetAsPrimaryKeyConstraint()->GetColumns())
            {
                // An index out of range or named a second time is passed over, so each column
                // enters the order at most once. Together with the loop over the other columns
                // this gives exactly count entries.
                if ((column < count) && !isKey[column])
                {
                    isKey[column] = true;
                    order.push_back(column);
                }
            }
        }
        std::vector<std::pair<Support::quarn_string, quarn_uint16>> others;
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            if (!isKey[i])
            {
                // Sorting uses the held name, not the written one, because the case rule changes
                // the result. For the columns id, b, C with the key id, lower-cased names sort as
                // b, c and the order is 0, 1, 2; case-sensitive names put C before b and the order
                // is 0, 2, 1.
                others.emplace_back(DDLHeldName(in_columns, i, in_caseSensitive), i);
            }
        }
        // Only the names are compared; columns whose held names are equal stay in the statement's
        // order.
        std::stable_sort(others.begin(), others.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& other : others)
        {
            order.push_back(other.second);
        }
        return order;
    }

    // The text has no IF EXISTS, so a table that is not there comes back as Cassandra's error
    // instead of passing silently.
    Support::quarn_string BuildDropTableText(const Support::quarn_wstring& in_schema, const Support::quarn_wstring& in_table,
                                             bool in_caseSensitive)
    {
        Support::quarn_string text = "DROP TABLE ";
        if (0 != in_schema.GetLength())
        {
            text += DDLQuoted(in_schema, in_caseSensitive) + ".";
        }
        return text + DDLQuoted(in_table, in_caseSensitive);
    }

    void CODataEngine::CreateTable(SQLEngine::TableSpecification* in_specification)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DDL_NS, DDL_CLASS, "CreateTable");
        const Support::quarn_string text =
            BuildCreateTableText(in_specification->GetSchemaName(), in_specification->GetName(),
                                 in_specification->GetColumns(), in_specification->GetConstraints(),
                                 m_settings->EnableCaseSensitive);
        // A failure leaves CreateTable here, so the order warning below is only posted for a table
        // that was made.
        DDLRun(*m_client, text, GetStatement(), m_log);

        // The statement's own order is gone once Cassandra holds the table:
        // an application that inserts without a column list, or reads the
        // columns by position, must learn the table's order now.
        DSI::IColumns* columns = in_specification->GetColumns();
        const std::vector<quarn_uint16> order =
            KeptColumnOrder(columns, in_specification->GetConstraints(), m_settings->EnableCaseSensitive);
        bool asWritten = true;
        Support::quarn_string names;
        for (std::size_t i = 0; i < order.size(); ++i)
        {
            // Stays true only while each column sits at its own index: the order 0, 1, 2 is as
            // written, 0, 2, 1 is not. The names are gathered in kept order alongside, for the
            // warning's text.
            asWritten = asWritten && (order[i] == i);
            names += (0 == i ? "" : ", ") + DDLHeldName(columns, order[i], m_settings->EnableCaseSensitive);
        }
        DSI::IStatement* statement = GetStatement();
        Support::IWarningListener* listener = (nullptr != statement) ? statement->GetWarningListener() : nullptr;
        if (!asWritten && (nullptr != listener))
        {
            // Built as an exception only to carry state, key and parameter; it is posted as a
            // diagnostic and never thrown, so the CREATE TABLE still succeeds.
            const Support::ErrorException warning(
                Support::DIAG_GENERAL_WARNING, CO_MESSAGE_COMPONENT, Support::quarn_wstring(u"COColumnOrderKept"),
                {Support::quarn_wstring(names.data(), static_cast<quarn_int32>(names.size()), Support::ENC_UTF8)});
            listener->Post(Support::PostedDiagnostic::FromErrorException(warning, false));
        }
    }

    bool CODataEngine::DoesTableExist(const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
                                      const Support::quarn_wstring& in_table)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DDL_NS, DDL_CLASS, "DoesTableExist");
        DSI::DSIResultSetColumns columns(true);
        COTableMetadata record;
        // The columns and the record exist only for the lookup to fill and are dropped on return.
        // The lower-case retry is allowed just where names are not case-sensitive, which matches
        // how the DDL texts write them.
        return FindTable(in_catalog, in_schema, in_table, columns, record, !m_settings->EnableCaseSensitive);
    }

    void CODataEngine::DropTable(const Support::quarn_wstring& in_catalog, const Support::quarn_wstring& in_schema,
                                 const Support::quarn_wstring& in_table, quarn_int32)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DDL_NS, DDL_CLASS, "DropTable");
        Support::SharedPtr<SQLEngine::DSIExtResultSet> table = OpenTable(in_catalog, in_schema, in_table, 0);
        // The cast gives null both for a name that was not found and for a result set that is not
        // a COTable. Neither is refused here: the DROP TABLE is sent and Cassandra gives the
        // answer.
        const COTable* driverTable = dynamic_cast<const COTable*>(table.Get());
        if ((nullptr != driverTable) && driverTable->IsVirtualTable())
        {
            DDLError(u"CODropVirtualNoSupported");
        }
        // Lets go of this reference to the opened table before its drop is requested. driverTable
        // pointed into that object and must not be used from here on.
        table = Support::SharedPtr<SQLEngine::DSIExtResultSet>();
        DDLRun(*m_client, BuildDropTableText(in_schema, in_table, m_settings->EnableCaseSensitive), GetStatement(),
               m_log);
    }

    Support::AutoPtr<SQLEngine::DSIExtOperationHandlerFactory> CODataEngine::CreateOperationHandlerFactory()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DDL_NS, DDL_CLASS, "CreateOperationHandlerFactory");
        // The factory receives the client, the log and this engine as plain pointers, while the
        // AutoPtr hands the factory itself to the caller.
        return Support::AutoPtr<SQLEngine::DSIExtOperationHandlerFactory>(
            new COOperationHandlerFactory(m_client, m_log, this));
    }
}
}
