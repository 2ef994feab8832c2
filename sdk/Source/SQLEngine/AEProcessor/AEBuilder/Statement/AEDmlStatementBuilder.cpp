// AEDmlStatementBuilder: DELETE, INSERT, UPDATE, UPSERT and MERGE, and the
// return escape around an INSERT, UPDATE or DELETE.
#include "SQLEngine/AEBuilder/AEDmlStatementBuilder.h"

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSIReturnEscapeClause.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/AEBuilder/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/AEInsertionTableBuilder.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Statement/AEInsertDefaults.h"
#include "SQLEngine/AETree/Statement/AEMerge.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AESearchedDelete.h"
#include "SQLEngine/AETree/Statement/AESearchedUpsert.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Context/CustomBehaviorProvider.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/Variant.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Statement targets open read-write through MakeStatementScope; the source of an INSERT
        // gets a scope of its own that opens its tables read-only.
        constexpr quarn_int32 DML_TABLE_OPEN_READ_ONLY = 0;
        constexpr quarn_int32 DML_TABLE_OPEN_READ_WRITE = 1;

        const char16_t* const DML_KIND_DELETE = u"DELETE";
        const char16_t* const DML_KIND_INSERT = u"INSERT";
        const char16_t* const DML_KIND_UPDATE = u"UPDATE";
        const char16_t* const DML_KIND_MERGE = u"MERGE";
        const char16_t* const DML_KIND_UPSERT = u"UPSERT";

        // Absence comes in two forms, a nullptr and the null parse node, and both give false. The
        // order of the tests matters: the nonterminal type is asked for only once the node is
        // known to be a parent, so an identifier or flag node also gives false.
        bool IsDmlNodeOfKind(PSParseNode* in_node, PSNonTerminalType in_kind)
        {
            return (nullptr != in_node) && !IsNull(in_node) && (PS_DT_PARENT == in_node->GetDataType()) &&
                   (in_kind == in_node->GetNonTerminalType());
        }

        /// The WHERE condition of a searched statement: TRUE without a WHERE
        /// clause; anything else than a WHERE clause is an invalid parse tree.
        Support::AutoPtr<AEBooleanExpr> BuildSearchCondition(PSParseNode* in_where,
                                                             const Support::SharedPtr<AEQueryScope>& in_scope)
        {
            // A statement without WHERE still has a child in that position, the null node. TRUE
            // then stands in for the condition, so the tree gets a real condition object and the
            // statement covers every row of the table.
            if (IsNull(in_where))
            {
                return Support::AutoPtr<AEBooleanExpr>(new AEBooleanTrue());
            }
            if (!IsDmlNodeOfKind(in_where, PS_NT_WHERE_CLAUSE))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            // The clause is set before the builder starts, since the condition is built through
            // this scope. It is not set back on return; BuildUpdate and BuildUpsert have already
            // built their SET lists by the time they call this.
            in_scope->SetCurrentClause(AE_QS_WHERE);
            AEWhereSearchCondBuilder builder(in_scope);
            return builder.Build(in_where);
        }

        /// The column references of a column-name list, in list order (an
        /// empty list for the null node). Names repeat as written.
        Support::AutoPtr<AEValueList> BuildColumnList(PSParseNode* in_node, const Support::SharedPtr<AEQueryScope>& in_scope)
        {
            // The result is a list object even when nothing was named. BuildInsert relies on this
            // and tests for zero children to tell that the statement gave no column list.
            Support::AutoPtr<AEValueList> columns(new AEValueList());
            if (IsNull(in_node))
            {
                return columns;
            }
            QUARN_ASSERT(PS_NT_COLUMN_NAME_LIST == in_node->GetNonTerminalType());
            AEColumnBuilder builder(in_scope);
            for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
            {
                PSParseNode* name = in_node->GetChild(i);
                // An entry has to be a bare identifier node. Any other node is refused here,
                // before the column builder tries to resolve it against the scope.
                if ((nullptr == name) || IsNull(name) || (PS_DT_IDENTIFIER != name->GetDataType()))
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                // Entries are appended one by one, so position i of the result belongs to position
                // i of the written list. BuildInsert depends on that order when it matches values
                // to columns.
                columns->AddNode(Support::SharedPtr<AEValueExpr>(builder.Build(name)));
            }
            return columns;
        }

        /// Builds the list of returned columns in the scope of the statement
        /// it wraps.
        class ReturnColumnsFunctor final : public DmlScopeFunctor
        {
        public:
            // The node is borrowed from the parse tree, which has to outlive the functor. Nothing
            // is resolved yet, because the scope does not exist until the wrapped statement is
            // being built.
            explicit ReturnColumnsFunctor(PSParseNode* in_columnNames) : m_columnNames(in_columnNames) {}

            // BuildDelete, BuildInsert and BuildUpdate call this as their last step, with the
            // scope in which they built the target table. The returned names are thus resolved
            // against that table.
            void operator()(Support::SharedPtr<AEQueryScope> in_scope) override
            {
                Columns = BuildColumnList(m_columnNames, in_scope);
            }

            // Null until the functor has been called. BuildModifiedRows checks that it was filled
            // and then moves the list out, which leaves it null again.
            Support::AutoPtr<AEValueList> Columns;

        private:
            PSParseNode* m_columnNames;
        };

        /// The column names the data source reports as the table's best row
        /// identifier (for the current row, nullable columns included).
        std::set<std::u16string> GetBestRowID(DSIExtDataSource* in_dataEngine, AETable* in_table)
        {
            // The three name parts come from the resolved table object and not from the text of
            // the statement, so the lookup asks about the table that was actually found.
            quarn_wstring catalog;
            quarn_wstring schema;
            quarn_wstring table;
            in_table->GetTable()->GetCatalogName(catalog);
            in_table->GetTable()->GetSchemaName(schema);
            in_table->GetTable()->GetTableName(table);

            std::vector<Support::Variant> restrictions;
            restrictions.reserve(6);
            // The restrictions are positional: six values, with catalog, schema and table as the
            // second to fourth. Changing their order or leaving one out would change what the
            // metadata source is asked.
            restrictions.emplace_back(static_cast<quarn_uint16>(1));
            restrictions.emplace_back(catalog);
            restrictions.emplace_back(schema);
            restrictions.emplace_back(table);
            restrictions.emplace_back(static_cast<quarn_uint16>(0));
            restrictions.emplace_back(static_cast<quarn_uint16>(1));

            Support::AutoPtr<DSI::IResult> specialColumns = in_dataEngine->MakeNewMetadataResult(
                DSI::DSI_MDT_SPECIAL_COLUMNS, restrictions, quarn_wstring(u"\\"), quarn_wstring(u"\""), true);
            QUARN_ASSERT(!specialColumns.IsNull());

            // The index counts from zero, so the name is the second column of the result. That is
            // why the result must have more than one column.
            const quarn_uint16 columnNameColumn = 1;
            DSI::IColumns* columns = specialColumns->GetSelectColumns();
            QUARN_ASSERT(columns);
            const quarn_uint16 numColumns = columns->GetColumnCount();
            QUARN_ASSERT(numColumns > columnNameColumn);
            Support::SqlTypeMetadata* columnNameMeta = columns->GetColumn(columnNameColumn)->GetMetadata();
            QUARN_ASSERT(columnNameMeta && columnNameMeta->IsAnyCharacterType());
            // One data object, typed after the name column, is reused for all rows. Its content
            // has to be copied out before the next row is retrieved.
            Support::AutoPtr<Support::SqlData> sqlData =
                in_dataEngine->GetContext()->GetSqlDataFactory()->CreateNewSqlData(columnNameMeta);
            QUARN_ASSERT(!sqlData.IsNull());

            for (quarn_uint16 i = 0; i < numColumns; ++i)
            {
                // Only the name column is flagged as needed. The flags are set before the first
                // Move, so the data source knows in advance that no other column will be read.
                specialColumns->SetDataNeeded(i, columnNameColumn == i);
            }
            specialColumns->SetCursorType(0);

            std::set<std::u16string> names;
            while (specialColumns->Move(2, 0))
            {
                // The whole name is requested in one call. A partial name would be compared as if
                // it were a different column, so a report of more data ends the process instead of
                // going on.
                const bool moreData = specialColumns->RetrieveData(columnNameColumn, sqlData.Get(), static_cast<quarn_signed_native>(0),
                                             static_cast<quarn_unsigned_native>(DSI::RETRIEVE_ALL_DATA));
                if (moreData)
                {
                    Support::quarn_abort(__func__, __FILE__, __LINE__, "%s",
                                         "Quarn::IResult::RetrieveData() returned True when "
                                         "Quarn::DSI::RETRIEVE_ALL_DATA was passed as in_maxSize.");
                }
                // A row with a null name identifies no column and adds nothing to the set.
                if (sqlData->IsNull())
                {
                    continue;
                }
                // The raw buffer is read with the encoding stated by the column's metadata, as the
                // data source decides in which encoding it delivers names.
                const quarn_wstring name(sqlData->GetBuffer(), static_cast<quarn_int32>(sqlData->GetLength()),
                                         columnNameMeta->GetEncoding());
                // Inserting into a set removes duplicates and keeps the names sorted, which the
                // set_difference call in CheckColumnsInBestRowID requires of its input.
                names.insert(name.GetAsPlatformWString());
            }
            return names;
        }

        /// "RECInvalidColumns" with the returned names that are not part of
        /// the best row identifier, in code-unit order.
        void CheckColumnsInBestRowID(DSIExtDataSource* in_dataEngine, AEValueList* in_columns, AETable* in_table)
        {
            // The set collapses repeated names, so a column that is returned twice is reported at
            // most once. Both sets sort by the same code-unit comparison, and names that differ
            // only in case count as different.
            std::set<std::u16string> requested;
            for (quarn_uint32 i = 0; i < in_columns->GetChildCount(); ++i)
            {
                quarn_wstring name;
                // The chained casts hold because the list comes from BuildColumnList, where each
                // entry is the output of a column builder.
                in_columns->GetChild(i)->GetAsValueExpr()->GetAsColumn()->GetName(name);
                requested.insert(name.GetAsPlatformWString());
            }
            const std::set<std::u16string> bestRowId = GetBestRowID(in_dataEngine, in_table);
            std::vector<std::u16string> rejected;
            // Keeps the requested names that the identifier lacks. With requested {ID, NAME, QTY}
            // and identifier {ID}, rejected becomes {NAME, QTY}. The reverse is not tested:
            // identifier columns that were not requested are no error.
            std::set_difference(requested.begin(), requested.end(), bestRowId.begin(), bestRowId.end(),
                                std::back_inserter(rejected));
            if (rejected.empty())
            {
                return;
            }
            std::u16string joined;
            for (const std::u16string& name : rejected)
            {
                if (!joined.empty())
                {
                    joined += u", ";
                }
                joined += name;
            }
            // All rejected names go into a single message parameter, separated by a comma and a
            // blank, for example "NAME, QTY", so the user sees them in one error.
            QR_THROW(QRSqlErrorException(QR_ERR_REC_INVALID_COLUMNS,
                                         Support::LocalizableStringVecBuilder(1).AddParameter(quarn_wstring(joined)).GetParameters()));
        }
    }

    // Picks the builder for the statement node; each one leaves its finished tree in m_nodePtr. A
    // plain DELETE, INSERT or UPDATE is built with a null functor, while the return escape runs
    // the same builders with a functor that also collects the returned columns.
    void AEDmlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_DELETE_STATEMENT_SEARCHED: BuildDelete(in_node, nullptr); break;
            case PS_NT_INSERT_STATEMENT: BuildInsert(in_node, nullptr); break;
            case PS_NT_MERGE_STATEMENT: BuildMerge(in_node); break;
            case PS_NT_RETURN_ESCAPE: BuildModifiedRows(in_node); break;
            case PS_NT_UPDATE_STATEMENT_SEARCHED: BuildUpdate(in_node, nullptr); break;
            case PS_NT_UPSERT_STATEMENT_SEARCHED: BuildUpsert(in_node); break;
            default: QR_THROW_INVALID_PARSE_TREE();
        }
        QUARN_ASSERT(!m_nodePtr.IsNull());
    }

    // Each of the five statement builders calls this before it resolves its target table.
    // BuildModifiedRows needs no call of its own, since the statement it wraps goes through one of
    // those builders.
    void AEDmlStatementBuilder::CheckReadOnly(const char16_t* in_statementKind)
    {
        AEUtils::CheckReadOnly(GetDataEngine()->GetContext().Get(), quarn_wstring(in_statementKind));
    }

    // Gives each statement a fresh top-level scope. The open type has to be set before a table is
    // built in the scope, because tables reached through it are opened that way.
    Support::SharedPtr<AEQueryScope> AEDmlStatementBuilder::MakeStatementScope()
    {
        Support::SharedPtr<AEQueryScope> scope = AEQueryScope::MakeTopLevelScope(GetDataEngine());
        scope->SetTableOpenType(DML_TABLE_OPEN_READ_WRITE);
        scope->SetCurrentClause(AE_QS_NONE);
        return scope;
    }

    Support::AutoPtr<AETable> AEDmlStatementBuilder::BuildTarget(PSParseNode* in_node,
                                                                 const Support::SharedPtr<AEQueryScope>& in_scope)
    {
        // The target has to be a plain table name; a join, a subquery or a null node in this
        // position is an invalid tree.
        if (!IsDmlNodeOfKind(in_node, PS_NT_TABLE_NAME))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // The false says that no correlation name follows. BuildTargetTable passes true for an
        // alias and then registers the table itself, a step that is absent here.
        AETableNameBuilder builder(in_scope, false);
        Support::AutoPtr<AENamedRelationalExpr> table = builder.Build(in_node);
        // A name may resolve to a named relation that is not a table. Such a result cannot be
        // modified and is refused before the cast below.
        if (AE_NT_RX_TABLE != table->GetNodeType())
        {
            AE_THROW_INVALID_AET();
        }
        // Ownership moves from the pointer to the general type over to one for AETable. It is the
        // same object, so references the scope holds to it stay valid.
        return Support::AutoPtr<AETable>(table.Detach()->GetAsTable());
    }

    void AEDmlStatementBuilder::BuildDelete(PSNonTerminalParseNode& in_node, DmlScopeFunctor* in_functor)
    {
        QUARN_ASSERT(PS_NT_DELETE_STATEMENT_SEARCHED == in_node.GetNonTerminalType());
        CheckReadOnly(DML_KIND_DELETE);
        // The count is tested first so that GetChild is not asked for a child that does not exist.
        // Child 0 is the table; child 1, the WHERE clause, may be the null node and is left to
        // BuildSearchCondition.
        if ((2 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        Support::SharedPtr<AEQueryScope> scope = MakeStatementScope();
        // The table is built before the condition, because the column names in the WHERE clause
        // are looked up in the scope that the table has joined.
        Support::AutoPtr<AETable> table = BuildTarget(in_node.GetChild(0), scope);

        Support::AutoPtr<AEBooleanExpr> condition = BuildSearchCondition(in_node.GetChild(1), scope);
        // Marking has to come before the constructor call below: std::move hands the table to the
        // statement and leaves this pointer empty.
        table->MarkForDelete();
        m_nodePtr.Reset(new AESearchedDelete(std::move(table), std::move(condition)));
        // The functor runs last. The table now belongs to the statement in m_nodePtr but is still
        // the same object, so the scope can resolve the returned columns against it.
        if (nullptr != in_functor)
        {
            (*in_functor)(scope);
        }
    }

    void AEDmlStatementBuilder::BuildInsert(PSNonTerminalParseNode& in_node, DmlScopeFunctor* in_functor)
    {
        QUARN_ASSERT(PS_NT_INSERT_STATEMENT == in_node.GetNonTerminalType());
        CheckReadOnly(DML_KIND_INSERT);
        // Both children are required here, unlike in a DELETE: an INSERT without an insert list
        // has nothing to insert.
        if ((2 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        Support::SharedPtr<AEQueryScope> scope = MakeStatementScope();
        Support::AutoPtr<AETable> table = BuildTarget(in_node.GetChild(0), scope);

        PSParseNode* insertList = in_node.GetChild(1);
        if (PS_NT_INSERT_LIST != insertList->GetNonTerminalType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // An insert list without children that carries the DEFAULT flag asks for a row made of
        // default values. It has no column list and no source, so it becomes a statement type of
        // its own, which BuildModifiedRows has to tell apart later.
        if ((0 == insertList->GetChildCount()) && (PS_DT_FLAG == insertList->GetDataType()) &&
            (PS_FLAG_DEFAULT == insertList->GetFlagValue()))
        {
            m_nodePtr.Reset(new AEInsertDefaults(std::move(table)));
        }
        else
        {
            // The two children are the column list, which may be the null node, and the source of
            // the rows.
            if (2 != insertList->GetChildCount())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            Support::AutoPtr<AEValueList> columns = BuildColumnList(insertList->GetChild(0), scope);
            Support::AutoPtr<DSI::DSIResultSetColumns> targetColumns;
            // Without a column list the metadata is created from the table as a whole, so the
            // values are matched against the table's own columns.
            if (0 == columns->GetChildCount())
            {
                targetColumns = AEMetadataUtils::CreateRelationalColumnMetadata(table.Get());
            }
            else
            {
                std::vector<quarn_uint16> indexes;
                indexes.reserve(columns->GetChildCount());
                for (quarn_uint32 i = 0; i < columns->GetChildCount(); ++i)
                {
                    // Indexes follow the written order and not the table's. For a table (A, B, C)
                    // and the list (C, A) they are {2, 0}, so the first value is matched with C
                    // and the second with A.
                    indexes.push_back(columns->GetChild(i)->GetAsValueExpr()->GetAsColumn()->GetColumnNum());
                }
                targetColumns = AEMetadataUtils::CreateColumnsFromIndexes(table.Get(), indexes);
            }

            // The source sees none of the target's columns: its own scope,
            // its tables opened for reading.
            Support::SharedPtr<AEQueryScope> sourceScope = AEQueryScope::MakeTopLevelScope(GetDataEngine());
            sourceScope->SetTableOpenType(DML_TABLE_OPEN_READ_ONLY);
            sourceScope->SetCurrentClause(AE_QS_NONE);

            PSParseNode* sourceNode = insertList->GetChild(1);
            Support::AutoPtr<AERelationalExpr> source;
            // A list of values is built against the target columns collected above, which move
            // into the builder. Any other source goes to the general relational builder, which is
            // not given them.
            if (IsDmlNodeOfKind(sourceNode, PS_NT_TABLE_VALUE_LIST))
            {
                AEInsertionTableBuilder builder(sourceScope, Support::AutoPtr<DSI::IColumns>(std::move(targetColumns)));
                source = builder.Build(sourceNode);
            }
            else
            {
                AERelationalExprBuilder builder(sourceScope, true);
                source = builder.Build(sourceNode);
            }
            QUARN_ASSERT(!source.IsNull());
            // The table and the column list are given away here. All that reads them, such as the
            // metadata and index steps above, has to come earlier.
            m_nodePtr.Reset(
                new AEInsert(std::move(table), std::move(columns), std::move(source), GetDataEngine()->GetContext().Get()));
        }
        // The functor gets the target's scope and not sourceScope, so returned columns are those
        // of the table inserted into, even if the source has columns of the same name.
        if (nullptr != in_functor)
        {
            (*in_functor)(scope);
        }
    }

    // The two sides of an assignment are resolved in separate scopes. UPDATE and UPSERT pass the
    // same scope twice. MERGE passes a target-only scope for the columns: in SET QTY = S.QTY the
    // left QTY can only be the target's, while the right side may name either table.
    Support::AutoPtr<AESetClauseList> AEDmlStatementBuilder::BuildSetClauseList(
        PSParseNode* in_node, const Support::SharedPtr<AEQueryScope>& in_columnScope,
        const Support::SharedPtr<AEQueryScope>& in_valueScope)
    {
        // An empty SET list is an error here. A MERGE without a WHEN MATCHED branch does not come
        // this way; it keeps the empty list that BuildMerge created.
        if ((nullptr == in_node) || IsNull(in_node) || (0 == in_node->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        Support::AutoPtr<AESetClauseList> clauses(new AESetClauseList());
        AEColumnBuilder columnBuilder(in_columnScope);
        AEValueExprBuilder valueBuilder(in_valueScope);
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            PSParseNode* assignment = in_node->GetChild(i);
            QUARN_ASSERT(PS_NT_EQUALS_OP == assignment->GetNonTerminalType());
            if (2 != assignment->GetChildCount())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            Support::SharedPtr<AEColumn> column = columnBuilder.Build(assignment->GetChild(0));
            // The left side has to be a real column reference, since callers later ask each clause
            // for its column number.
            if (AE_NT_VX_COLUMN != column->GetNodeType())
            {
                AE_THROW_INVALID_AET();
            }
            Support::SharedPtr<AEValueExpr> value = valueBuilder.Build(assignment->GetChild(1));
            clauses->AddNode(Support::SharedPtr<AESetClause>(new AESetClause(column, value)));
        }
        // Validation runs once, on the finished list, so that the clauses are seen together.
        // Inside the loop it would see only those added so far.
        clauses->Validate();
        return clauses;
    }

    void AEDmlStatementBuilder::BuildUpdate(PSNonTerminalParseNode& in_node, DmlScopeFunctor* in_functor)
    {
        QUARN_ASSERT(PS_NT_UPDATE_STATEMENT_SEARCHED == in_node.GetNonTerminalType());
        CheckReadOnly(DML_KIND_UPDATE);
        // Table and SET list are required. Child 2, the WHERE clause, may be the null node and
        // then means all rows.
        if ((3 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        Support::SharedPtr<AEQueryScope> scope = MakeStatementScope();
        Support::AutoPtr<AETable> table = BuildTarget(in_node.GetChild(0), scope);
        // The SET list is built after the table, whose columns it names, and before the condition,
        // which switches the scope to the WHERE clause.
        Support::AutoPtr<AESetClauseList> clauses = BuildSetClauseList(in_node.GetChild(1), scope, scope);

        Support::AutoPtr<AEBooleanExpr> condition = BuildSearchCondition(in_node.GetChild(2), scope);
        table->MarkForUpdate();
        // Collects the numbers of the assigned columns, without regard to the order of the
        // assignments. For a table (A, B, C, D), SET D = 1, B = 2 gives {1, 3}.
        std::set<quarn_uint16> updated;
        for (quarn_uint32 i = 0; i < clauses->GetChildCount(); ++i)
        {
            updated.insert(clauses->GetClause(i)->GetColumn()->GetColumnNum());
        }
        // The table learns which columns will change while this method still owns it; the next
        // statement moves both the table and the clauses away.
        table->SetUpdatedColumnIndexes(updated);
        m_nodePtr.Reset(new AESearchedUpdate(std::move(table), std::move(clauses), std::move(condition)));
        if (nullptr != in_functor)
        {
            (*in_functor)(scope);
        }
    }

    // Built like an UPDATE, but the table is marked for upsert and the result is an
    // AESearchedUpsert. There is no functor parameter, because BuildModifiedRows refuses an UPSERT
    // inside the return escape.
    void AEDmlStatementBuilder::BuildUpsert(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_UPSERT_STATEMENT_SEARCHED == in_node.GetNonTerminalType());
        CheckReadOnly(DML_KIND_UPSERT);
        if ((3 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        Support::SharedPtr<AEQueryScope> scope = MakeStatementScope();
        Support::AutoPtr<AETable> table = BuildTarget(in_node.GetChild(0), scope);
        Support::AutoPtr<AESetClauseList> clauses = BuildSetClauseList(in_node.GetChild(1), scope, scope);

        Support::AutoPtr<AEBooleanExpr> condition = BuildSearchCondition(in_node.GetChild(2), scope);
        table->MarkForUpsert();
        std::set<quarn_uint16> updated;
        for (quarn_uint32 i = 0; i < clauses->GetChildCount(); ++i)
        {
            updated.insert(clauses->GetClause(i)->GetColumn()->GetColumnNum());
        }
        // As in BuildUpdate, the column numbers are read from the clauses and stored in the table
        // before the constructor takes both.
        table->SetUpdatedColumnIndexes(updated);
        m_nodePtr.Reset(new AESearchedUpsert(std::move(table), std::move(clauses), std::move(condition)));
    }

    // Target of a MERGE. It differs from BuildTarget in two ways: the table may have a correlation
    // name, and it is marked for update with all of its columns.
    void AEDmlStatementBuilder::BuildTargetTable(Support::AutoPtr<AETable>& out_table, PSNonTerminalParseNode& in_node,
                                                 const Support::SharedPtr<AEQueryScope>& in_scope)
    {
        PSParseNode* name = in_node.GetChild(0);
        if (!IsDmlNodeOfKind(name, PS_NT_TABLE_NAME))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* correlation = in_node.GetChild(1);
        const bool hasCorrelationName = !IsNull(correlation);
        // The builder has to know in advance that an alias follows, as the table is then added to
        // the scope further down, under the alias, and not under its own name.
        AETableNameBuilder builder(in_scope, hasCorrelationName);
        Support::AutoPtr<AENamedRelationalExpr> table = builder.Build(name);
        if (AE_NT_RX_TABLE != table->GetNodeType())
        {
            AE_THROW_INVALID_AET();
        }
        out_table.Reset(table.Detach()->GetAsTable());
        if (hasCorrelationName)
        {
            // Registered only now, so the scope knows it by that name.
            out_table->SetCorrelationName(correlation->ToString());
            // The scope is given a plain pointer while out_table keeps ownership, so the caller
            // has to keep the table alive as long as it resolves names through the scope.
            in_scope->AddTable(out_table.Get());
        }
        // Neither the SET list nor the insert columns have been read at this point, so the set
        // covers the whole table: three columns give {0, 1, 2}. BuildUpdate, in contrast, records
        // only the assigned columns.
        std::set<quarn_uint16> all;
        for (quarn_uint16 i = 0; i < out_table->GetColumnCount(); ++i)
        {
            all.insert(i);
        }
        out_table->MarkForUpdate();
        out_table->SetUpdatedColumnIndexes(all);
    }

    void AEDmlStatementBuilder::BuildWhenNotMatchedClause(PSParseNode* in_node,
                                                          const Support::SharedPtr<AEQueryScope>& in_columnScope,
                                                          const Support::SharedPtr<AEQueryScope>& in_valueScope,
                                                          AETable* in_target, Support::AutoPtr<AEValueList>& io_columns,
                                                          Support::AutoPtr<AEValueList>& io_values)
    {
        // Without this branch both lists stay as the caller passed them. BuildMerge passes empty
        // lists, not null ones, so AEMerge gets list objects either way.
        if (IsNull(in_node))
        {
            return;
        }
        // Child 0, the column list, is not tested, because the null node is allowed there and
        // BuildColumnList turns it into an empty list. The values in child 1 are required.
        if (!IsDmlNodeOfKind(in_node, PS_NT_MERGE_WHEN_NOT_MATCHED_CLAUSE) || (2 != in_node->GetChildCount()) ||
            IsNull(in_node->GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // Insert columns are looked up in the target-only scope, so a source column of the same
        // name cannot interfere. The values use the full statement scope, where the source is
        // known.
        io_columns = BuildColumnList(in_node->GetChild(0), in_columnScope);
        AERowValueListBuilder builder(in_valueScope);
        io_values = builder.Build(in_node->GetChild(1));
        // A value that is itself a target column has no row to come from.
        for (quarn_uint32 i = 0; i < io_values->GetChildCount(); ++i)
        {
            AEValueExpr* value = io_values->GetChild(i)->GetAsValueExpr();
            // With target T and source S, VALUES (S.ID, T.QTY) passes the first value and throws
            // for the second. T.QTY does resolve, because the value scope knows the target too, so
            // the test has to be made here.
            if ((AE_NT_VX_COLUMN == value->GetNodeType()) &&
                in_target->IsEqual(value->GetAsColumn()->GetNamedRelationalExpr()))
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_COLUMN_NOT_FOUND,
                    Support::LocalizableStringVecBuilder(1).AddParameter(AEUtils::GetQColString(value)).GetParameters()));
            }
        }
    }

    void AEDmlStatementBuilder::BuildMerge(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_MERGE_STATEMENT == in_node.GetNonTerminalType());
        CheckReadOnly(DML_KIND_MERGE);
        // Child 1 is left out of the null tests on purpose of the grammar: it is the target's
        // correlation name, which is optional and handled in BuildTargetTable. The others are the
        // target name, the source, the ON condition and the operations.
        if ((5 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(2)) ||
            IsNull(in_node.GetChild(3)) || IsNull(in_node.GetChild(4)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        Support::SharedPtr<AEQueryScope> scope = MakeStatementScope();
        Support::AutoPtr<AETable> target;
        BuildTargetTable(target, in_node, scope);
        // Taken before the source joins the statement scope: it knows the
        // target only.
        Support::SharedPtr<AEQueryScope> targetScope(new AEQueryScope(*scope));

        PSParseNode* sourceNode = in_node.GetChild(2);
        if (!IsDmlNodeOfKind(sourceNode, PS_NT_TABLE_REFERENCE))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        // Building the source adds it to the statement scope. It has to happen after targetScope
        // was copied, or that scope would know the source as well.
        AETableRefBuilder sourceBuilder(scope);
        Support::AutoPtr<AERelationalExpr> source = sourceBuilder.Build(sourceNode);

        // The ON condition comes after both tables are in the scope, since it normally compares
        // columns of one with columns of the other.
        AEBooleanExprBuilder conditionBuilder(scope);
        Support::AutoPtr<AEBooleanExpr> condition = conditionBuilder.Build(in_node.GetChild(3));

        PSParseNode* operations = in_node.GetChild(4);
        // Both branches have a fixed place, WHEN MATCHED first and WHEN NOT MATCHED second, and a
        // missing one is the null node. One may be missing but not both, as the MERGE would then
        // do nothing.
        if (!IsDmlNodeOfKind(operations, PS_NT_MERGE_OPERATION_SPECIFICATION) || (2 != operations->GetChildCount()) ||
            (IsNull(operations->GetChild(0)) && IsNull(operations->GetChild(1))))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }

        // Starts as an empty list so that a MERGE with only a WHEN NOT MATCHED branch still hands
        // AEMerge a list object.
        Support::AutoPtr<AESetClauseList> clauses(new AESetClauseList());
        PSParseNode* matched = operations->GetChild(0);
        if (!IsNull(matched))
        {
            if (!IsDmlNodeOfKind(matched, PS_NT_MERGE_WHEN_MATCHED_CLAUSE) || (1 > matched->GetChildCount()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            // Assigned columns are resolved against the target alone, the new values against
            // target and source together.
            clauses = BuildSetClauseList(matched->GetChild(0), targetScope, scope);
        }

        Support::AutoPtr<AEValueList> insertColumns(new AEValueList());
        Support::AutoPtr<AEValueList> insertValues(new AEValueList());
        // The target is only lent for the comparison with the values. This call has to precede the
        // move of the target into AEMerge.
        BuildWhenNotMatchedClause(operations->GetChild(1), targetScope, scope, target.Get(), insertColumns, insertValues);

        DSIExtSupportedConversions* conversions =
            GetDataEngine()->GetContext()->GetCustomBehaviorProvider()->GetSupportedConversions();
        m_nodePtr.Reset(new AEMerge(std::move(target), std::move(source), std::move(condition), std::move(clauses),
                                    std::move(insertColumns), std::move(insertValues), conversions));
    }

    // Builds the wrapped statement with the ordinary builder, which also fills the functor with
    // the returned columns, and then wraps both in an AEModifiedRows. Between the two steps it
    // works out whether the data source can return any column or only those that identify a row.
    void AEDmlStatementBuilder::BuildModifiedRows(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_RETURN_ESCAPE == in_node.GetNonTerminalType());
        QUARN_ASSERT((2 == in_node.GetChildCount()) && (PS_NT_COLUMN_NAME_LIST == in_node.GetChild(0)->GetNonTerminalType()));
        ReturnColumnsFunctor functor(in_node.GetChild(0));

        const Support::AttributeData* property =
            GetDataEngine()->GetContext()->GetConnectionProperty(DSI::DSI_CONN_RETURN_ESCAPE_CLAUSE);
        // A data source that does not set the property counts as one with no bits set, that is,
        // without support for any form of the return escape.
        const quarn_uint32 supportedRECStatements = (nullptr == property) ? 0 : property->GetUInt32Value();

        PSParseNode* statement = in_node.GetChild(1);
        // The test for a parent node is what makes the static_cast below valid, as only
        // nonterminal nodes may be treated as PSNonTerminalParseNode.
        if ((nullptr == statement) || IsNull(statement) || (PS_DT_PARENT != statement->GetDataType()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSNonTerminalParseNode& inner = *static_cast<PSNonTerminalParseNode*>(statement);
        AETable* updatedTable = nullptr;
        bool enforceRowIds = false;
        switch (inner.GetNonTerminalType())
        {
            case PS_NT_DELETE_STATEMENT_SEARCHED:
            {
                QUARN_ASSERT(DSI::BitmaskIsSubset(DSI::DSI_RC_DELETE_ANY, supportedRECStatements) ||
                             DSI::BitmaskIsSubset(DSI::DSI_RC_DELETE_ROWID, supportedRECStatements));
                BuildDelete(inner, &functor);
                // A borrowed pointer into the statement just built. It stays usable after the
                // statement has moved into modifiedRows, because the move transfers ownership and
                // leaves the table where it is.
                updatedTable = m_nodePtr->GetAsSearchedDelete()->GetTable();
                // The limit applies only if the ANY bit is missing. With just DSI_RC_DELETE_ROWID
                // set this is true and the columns are checked; with both bits set it is false and
                // any column may be returned.
                enforceRowIds = !DSI::BitmaskIsSubset(DSI::DSI_RC_DELETE_ANY, supportedRECStatements);
                break;
            }
            case PS_NT_INSERT_STATEMENT:
            {
                QUARN_ASSERT(DSI::BitmaskIsSubset(DSI::DSI_RC_INSERT_SINGLE_ROWID, supportedRECStatements) ||
                             DSI::BitmaskIsSubset(DSI::DSI_RC_INSERT_SELECT_ROWID, supportedRECStatements));
                BuildInsert(inner, &functor);
                QUARN_ASSERT(!m_nodePtr.IsNull());
                // BuildInsert leaves one of two node types, depending on whether the insert list
                // was DEFAULT, and each keeps its table under a different accessor.
                if (AE_NT_STMT_INSERT == m_nodePtr->GetNodeType())
                {
                    updatedTable = m_nodePtr->GetAsInsert()->GetLeftOperand();
                }
                else if (AE_NT_STMT_INSERTDEFAULTS == m_nodePtr->GetNodeType())
                {
                    updatedTable = m_nodePtr->GetAsInsertDefaults()->GetOperand();
                }
                else
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                // Any form of INSERT may return any column as soon as one
                // of the forms may.
                enforceRowIds = !DSI::BitmaskIsSubset(DSI::DSI_RC_INSERT_SINGLE_ANY, supportedRECStatements) &&
                                !DSI::BitmaskIsSubset(DSI::DSI_RC_INSERT_MULTIPLE_ANY, supportedRECStatements) &&
                                !DSI::BitmaskIsSubset(DSI::DSI_RC_INSERT_SELECT_ANY, supportedRECStatements);
                break;
            }
            case PS_NT_UPDATE_STATEMENT_SEARCHED:
            {
                QUARN_ASSERT(DSI::BitmaskIsSubset(DSI::DSI_RC_UPDATE_ANY, supportedRECStatements) ||
                             DSI::BitmaskIsSubset(DSI::DSI_RC_UPDATE_ROWID, supportedRECStatements));
                BuildUpdate(inner, &functor);
                updatedTable = m_nodePtr->GetAsSearchedUpdate()->GetTable();
                // Same rule as for DELETE, with the UPDATE bits: support for any column lifts the
                // limit to row identifier columns.
                enforceRowIds = !DSI::BitmaskIsSubset(DSI::DSI_RC_UPDATE_ANY, supportedRECStatements);
                break;
            }
            // MERGE and UPSERT end here too; only the three statements above can be wrapped.
            default: QR_THROW_INVALID_PARSE_TREE();
        }
        QUARN_ASSERT(!m_nodePtr.IsNull() && !functor.Columns.IsNull() && updatedTable);

        // This empties m_nodePtr until the last line refills it. If the column check throws in
        // between, no unwrapped statement is left behind as a result.
        Support::AutoPtr<AEStatement> innerStatement(std::move(m_nodePtr));
        Support::AutoPtr<AEModifiedRows> modifiedRows(new AEModifiedRows(std::move(functor.Columns), std::move(innerStatement)));
        if (enforceRowIds)
        {
            // The columns are read back from modifiedRows because functor.Columns was moved into
            // it. The check queries the data source's metadata, so it is done only when the limit
            // applies.
            CheckColumnsInBestRowID(GetDataEngine(), modifiedRows->GetColumns(), updatedTable);
        }
        m_nodePtr = std::move(modifiedRows);
    }
}
}
