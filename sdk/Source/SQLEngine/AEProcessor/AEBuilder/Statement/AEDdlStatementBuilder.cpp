// AEDdlStatementBuilder: CREATE TABLE (columns and table constraints),
// CREATE TABLE AS SELECT, DROP TABLE, CREATE INDEX and DROP INDEX.
//
// Every statement refuses a read-only connection before anything else,
// including the data engine's support bits: an unsupported statement falls
// back to the data source's own language in some query modes, and a
// read-only connection must never send a change there.
#include "SQLEngine/AEBuilder/AEDdlStatementBuilder.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AERelationalExprBuilder.h"
#include "SQLEngine/AETree/Statement/AECreateIndex.h"
#include "SQLEngine/AETree/Statement/AECreateTable.h"
#include "SQLEngine/AETree/Statement/AECreateTableAsSelect.h"
#include "SQLEngine/AETree/Statement/AEDropIndex.h"
#include "SQLEngine/AETree/Statement/AEDropTable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/TableSpecification.h"
#include "SQLEngine/Context/DSIExtColumnFactory.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Bits looked up in the masks the connection reports. Creating and dropping an index share
        // the mask DSI_CONN_DDL_INDEX: 0x1 allows CREATE INDEX alone, 0x2 DROP INDEX alone, and
        // 0x3 both. The table bits belong to masks of their own, so the repeated 0x1 does not
        // clash.
        constexpr quarn_uint32 DDL_CT_CREATE_TABLE = 0x1;
        constexpr quarn_uint32 DDL_CT_TABLE_CONSTRAINT = 0x1000;
        constexpr quarn_uint32 DDL_DT_DROP_TABLE = 0x1;
        constexpr quarn_uint32 DDL_DI_CREATE_INDEX = 0x1;
        constexpr quarn_uint32 DDL_DI_DROP_INDEX = 0x2;
        // Identifier case values as the connection reports them. DdlCaseSensitive accepts the
        // first alone; CREATE TABLE AS SELECT counts both as keeping case apart.
        constexpr quarn_uint16 DDL_IC_SENSITIVE = 3;
        constexpr quarn_uint16 DDL_IC_MIXED = 4;
        constexpr quarn_int32 DDL_TABLE_OPEN_READ_WRITE = 1;
        // Nullability handed to the column factory; an ordinary column with no constraint written
        // is passed as unknown rather than nullable.
        constexpr quarn_int32 DDL_NO_NULLS = 0;
        constexpr quarn_int32 DDL_NULLABLE = 1;
        constexpr quarn_int32 DDL_NULLABLE_UNKNOWN = 2;

        DSIExtDataEngineContext* DdlContext(DSIExtDataSource* in_engine)
        {
            return in_engine->GetContext().Get();
        }

        /// A missing mask supports nothing.
        quarn_uint32 DdlMask(DSIExtDataEngineContext* in_context, quarn_int32 in_key)
        {
            const Support::AttributeData* value = in_context->GetConnectionProperty(in_key);
            return (nullptr == value) ? 0 : value->GetUInt32Value();
        }

        /// A missing number is 0.
        quarn_uint16 DdlUInt16(DSIExtDataEngineContext* in_context, quarn_int32 in_key)
        {
            const Support::AttributeData* value = in_context->GetConnectionProperty(in_key);
            return (nullptr == value) ? 0 : value->GetUInt16Value();
        }

        // A connection that reports no case setting gives 0, which is neither sensitive nor mixed,
        // so names are then compared without case.
        quarn_uint16 DdlIdentifierCase(DSIExtDataEngineContext* in_context, quarn_int32 in_key)
        {
            return DdlUInt16(in_context, in_key);
        }

        /// The most columns a CREATE TABLE may define: what the connection
        /// reports, and never more than a result can count, so that every
        /// table made here can be read whole (the column list itself would
        /// hold 65535, and past that the text would end the host).
        quarn_uint32 DdlMaxColumnsInTable(DSIExtDataEngineContext* in_context)
        {
            // A missing property and a reported 0 both mean no usable limit and give
            // DSI_MAX_RESULT_COLUMNS. A reported 100 stays 100 as long as it is below that cap; a
            // larger report is cut to the cap.
            const quarn_uint16 reported = DdlUInt16(in_context, DSI::DSI_CONN_MAX_COLUMNS_IN_TABLE);
            return ((0 != reported) && (reported < DSI::DSI_MAX_RESULT_COLUMNS)) ? reported : DSI::DSI_MAX_RESULT_COLUMNS;
        }

        // Picks the setting for quoted or regular identifiers. A mixed setting counts as
        // insensitive here, so with it a and A name the same column.
        bool DdlCaseSensitive(DSIExtDataEngineContext* in_context, bool in_quoted)
        {
            return DDL_IC_SENSITIVE ==
                   DdlIdentifierCase(in_context, in_quoted ? DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE : DSI::DSI_CONN_IDENTIFIER_CASE);
        }

        // Throws an error that takes one message parameter. Being noreturn, it lets a caller go on
        // using a pointer it has just tested without an else branch.
        [[noreturn]] void DdlThrow(QRSqlErrorType in_error, const quarn_wstring& in_parameter)
        {
            QR_THROW(QRSqlErrorException(in_error, Support::LocalizableStringVecBuilder(1).AddParameter(in_parameter).GetParameters()));
        }

        // The node must not be a null pointer. The data type is checked first, so a terminal node
        // answers false before its non-terminal type is read.
        bool IsNonTerminalOf(PSParseNode* in_node, PSNonTerminalType in_type)
        {
            return (PS_DT_PARENT == in_node->GetDataType()) && (in_type == in_node->GetNonTerminalType());
        }

        quarn_wstring ColumnNameOf(DSI::IColumn* in_column)
        {
            quarn_wstring name;
            in_column->GetName(name);
            return name;
        }

        /// "PRIMARY KEY (a, b)" of the constraint's columns.
        quarn_wstring PrimaryKeyText(const TableConstraint& in_key, DSI::IColumns* in_columns)
        {
            quarn_wstring text(u"PRIMARY KEY (");
            bool isFirst = true;
            for (const quarn_uint16 column : in_key.GetColumns())
            {
                text += isFirst ? quarn_wstring() : quarn_wstring(u", ");
                text += ColumnNameOf(in_columns->GetColumn(column));
                isFirst = false;
            }
            return text + quarn_wstring(u")");
        }

        // The message parameters put the second key first and the one already accepted after it;
        // swapping them would blame the wrong declaration.
        [[noreturn]] void RefuseSecondPrimaryKey(const TableConstraint& in_first, const TableConstraint& in_second,
                                                 DSI::IColumns* in_columns)
        {
            QR_THROW(QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
                                          quarn_wstring(u"SecondPrimaryKey"),
                                          Support::LocalizableStringVecBuilder(2)
                                              .AddParameter(PrimaryKeyText(in_second, in_columns))
                                              .AddParameter(PrimaryKeyText(in_first, in_columns))
                                              .GetParameters()));
        }

        /// The names of a column name list; none for the null node.
        std::vector<quarn_wstring> DdlRenamedColumnNames(PSParseNode* in_list)
        {
            if (nullptr == in_list)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            std::vector<quarn_wstring> names;
            // A null pointer is a caller's mistake, but a null node means that the statement wrote
            // no list, which is valid and gives an empty vector. BuildCreateTableAsSelect then
            // falls back to the query's own names.
            if (IsNull(in_list))
            {
                return names;
            }
            if (!IsNonTerminalOf(in_list, PS_NT_COLUMN_NAME_LIST))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            names.reserve(in_list->GetChildCount());
            for (quarn_uint32 i = 0; i < in_list->GetChildCount(); ++i)
            {
                PSParseNode* child = in_list->GetChild(i);
                if (PS_DT_IDENTIFIER != child->GetDataType())
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                names.push_back(child->ToString());
            }
            return names;
        }

        /// The table's own column list, for an index; null when the table
        /// gives none.
        DSI::IColumns* DdlTableColumns(DSIExtResultSet* in_table)
        {
            return in_table->GetSelectColumns();
        }

        /// The index statements keep the data engine's table; one that does
        /// not carry an index list cannot take an index.
        Support::SharedPtr<DSIExtSimpleResultSet> DdlIndexableTable(const Support::SharedPtr<DSIExtResultSet>& in_table,
                                                                    QRSqlErrorType in_notSupported)
        {
            // The index statement nodes need the derived type, and the cast is the test for it: a
            // table of another kind is refused with the error the caller chose for its own
            // statement.
            DSIExtSimpleResultSet* simple = dynamic_cast<DSIExtSimpleResultSet*>(in_table.Get());
            if (nullptr == simple)
            {
                QR_THROW(QRSqlErrorException(in_notSupported));
            }
            return Support::SharedPtr<DSIExtSimpleResultSet>(simple);
        }
    }

    // Maps column names to their positions in the table being created, under both case rules at
    // once. BuildCreateTable fills it while making the columns and so detects duplicates;
    // CreateTableConstraint then looks up key columns in it. Hashing spares a scan of the earlier
    // columns for each name, which matters in wide tables.
    class AEDdlStatementBuilder::ColumnNameIndex
    {
    public:
        /// False, and nothing added, when an earlier name equals it by the
        /// new name's own rule of case.
        bool Add(const quarn_wstring& in_name, bool in_caseSensitive, quarn_uint16 in_position)
        {
            std::u16string exact = in_name.GetAsPlatformWString();
            std::u16string folded = in_name.GetCaseFoldedKey();
            // With regular names insensitive and quoted ones sensitive, A followed by "a" is
            // accepted, because the exact map holds just A. "A" followed by a regular a is
            // refused, because the folded keys are equal.
            if ((in_caseSensitive ? m_exact.count(exact) : m_folded.count(folded)) != 0)
            {
                return false;
            }
            // The first of two names that fold alike keeps its place: a
            // lookup without case finds the earliest column, as a scan would.
            m_exact.emplace(std::move(exact), in_position);
            // emplace leaves an existing key alone. After A at 0 and "a" at 1, the folded key
            // still gives 0, while the exact key a gives 1.
            m_folded.emplace(std::move(folded), in_position);
            return true;
        }

        /// The position of the earliest column of that name, or in_missing.
        quarn_uint16 Find(const quarn_wstring& in_name, bool in_caseSensitive, quarn_uint16 in_missing) const
        {
            // in_missing must lie outside the valid positions, or a miss could not be told from a
            // hit; CreateTableConstraint passes the column count.
            const auto& names = in_caseSensitive ? m_exact : m_folded;
            const auto found = names.find(in_caseSensitive ? in_name.GetAsPlatformWString() : in_name.GetCaseFoldedKey());
            return (names.end() == found) ? in_missing : found->second;
        }

    private:
        // Keys are the names as written; names that differ in case have entries of their own.
        std::unordered_map<std::u16string, quarn_uint16> m_exact;
        // Keys are case-folded names; names that fold alike share one entry, which holds the
        // earliest position.
        std::unordered_map<std::u16string, quarn_uint16> m_folded;
    };

    // Dispatches on the statement type. The build methods either set m_nodePtr or throw, which the
    // closing assertion relies on; another statement type is a malformed tree.
    void AEDdlStatementBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        switch (in_node.GetNonTerminalType())
        {
            case PS_NT_CREATE_INDEX_STATEMENT: BuildCreateIndex(in_node); break;
            case PS_NT_DROP_INDEX_STATEMENT: BuildDropIndex(in_node); break;
            case PS_NT_CREATE_TABLE_STATEMENT: BuildCreateTable(in_node); break;
            case PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT: BuildCreateTableAsSelect(in_node); break;
            case PS_NT_DROP_TABLE_STATEMENT: BuildDropTable(in_node); break;
            default: QR_THROW_INVALID_PARSE_TREE();
        }
        QUARN_ASSERT(!m_nodePtr.IsNull());
    }

    // Reads the name, adjusts its catalog and schema with the context, and asks the data engine
    // whether the table exists. A missing table is no error here: the CREATE TABLE forms refuse an
    // existing one, while DROP TABLE and the index statements require it.
    AEDdlStatementBuilder::ResolvedTable AEDdlStatementBuilder::ResolveTableName(PSParseNode* in_tableName)
    {
        QUARN_ASSERT(in_tableName);
        if (!IsNonTerminalOf(in_tableName, PS_NT_TABLE_NAME) || (2 != in_tableName->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        ResolvedTable result;
        PSParseNode* qualifier = in_tableName->GetChild(0);
        if (!IsNull(qualifier))
        {
            if (2 != qualifier->GetChildCount())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            GetIdentifier(qualifier->GetChild(0), result.m_catalog);
            GetIdentifier(qualifier->GetChild(1), result.m_schema);
        }
        DSIExtDataEngineContext* context = DdlContext(GetDataEngine());
        // The adjustment must precede the existence check, and the adjusted parts are what the
        // callers get. The check and the later statement thus speak of the same table.
        AEUtils::AdjustCatalogAndSchema(context, result.m_catalog, result.m_schema, true);
        GetIdentifier(in_tableName->GetChild(1), result.m_table);
        result.m_exists = GetDataEngine()->DoesTableExist(result.m_catalog, result.m_schema, result.m_table);
        return result;
    }

    // Refuses a read-only connection, then one that cannot create tables. The mask is returned so
    // that BuildCreateTable can test the table constraint bit without asking the connection again.
    quarn_uint32 AEDdlStatementBuilder::VerifyConnectionModeAndCreateTableSupport()
    {
        DSIExtDataEngineContext* context = DdlContext(GetDataEngine());
        AEUtils::CheckReadOnly(context, quarn_wstring(u"CREATE"));
        const quarn_uint32 mask = DdlMask(context, DSI::DSI_CONN_CREATE_TABLE);
        if (0 == (mask & DDL_CT_CREATE_TABLE))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CREATE_TABLE_NOT_SUPPORTED));
        }
        return mask;
    }

    // Builds the statement in dependent steps: connection checks, table name, columns, then
    // constraints. The constraints come after the columns because they refer to them by position.
    // A failed step throws, and m_nodePtr is set at the very end, so no half-built statement is
    // left in it.
    void AEDdlStatementBuilder::BuildCreateTable(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_CREATE_TABLE_STATEMENT == in_node.GetNonTerminalType());
        const quarn_uint32 mask = VerifyConnectionModeAndCreateTableSupport();
        // The children are the table name, the column definitions and the constraint list; a null
        // constraint list means that none was written.
        if ((3 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const ResolvedTable table = ResolveTableName(in_node.GetChild(0));
        if (table.m_exists)
        {
            DdlThrow(QR_ERR_TABLE_OR_VIEW_ALREADY_EXISTS, table.m_table);
        }

        DSIExtDataEngineContext* context = DdlContext(GetDataEngine());
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        DSIExtColumnFactory* factory = context->GetEngineServices()->GetColumnFactory();
        const bool regularCase = DdlCaseSensitive(context, false);
        const bool quotedCase = DdlCaseSensitive(context, true);

        PSParseNode* definitions = in_node.GetChild(1);
        const quarn_uint32 maxColumns = DdlMaxColumnsInTable(context);
        if (definitions->GetChildCount() > maxColumns)
        {
            // Refused before a column is made: the refusal costs no more
            // than reading the text did.
            DdlThrow(QR_ERR_MAX_COLUMNS_IN_TABLE_EXCEEDED, Support::NumberConverter::ConvertUInt32ToWString(maxColumns));
        }
        ColumnNameIndex names;
        for (quarn_uint32 i = 0; i < definitions->GetChildCount(); ++i)
        {
            PSParseNode* definition = definitions->GetChild(i);
            Support::AutoPtr<DSI::DSIResultSetColumn> column =
                CreateColumnDefinition(table.m_catalog, table.m_schema, table.m_table, definition, factory);
            const bool caseSensitive = definition->GetChild(0)->IsQuoted() ? quotedCase : regularCase;
            // The name is taken from the finished column before the column is moved into the list,
            // since column is empty after that.
            const quarn_wstring name = ColumnNameOf(column.Get());
            // The limit above bounds i, so narrowing it to 16 bits loses nothing. i is also the
            // column's place in columns, as each pass adds one column in order, and the
            // constraints depend on the two being equal.
            if (!names.Add(name, caseSensitive, static_cast<quarn_uint16>(i)))
            {
                DdlThrow(QR_ERR_NON_UNIQUE_COL_REF, name);
            }
            columns->AddColumn(std::move(column));
        }

        std::vector<Support::AutoPtr<TableConstraint>> constraints;
        PSParseNode* constraintList = in_node.GetChild(2);
        if (!IsNull(constraintList))
        {
            // Constraints are refused rather than dropped when the connection does not support
            // them, so nobody gets a table without the key they asked for.
            if (0 == (mask & DDL_CT_TABLE_CONSTRAINT))
            {
                QR_THROW(QRSqlErrorException(QR_ERR_TABLE_CONSTRAINTS_NOT_SUPPORTED));
            }
            const TableConstraint* primaryKey = nullptr;
            for (quarn_uint32 i = 0; i < constraintList->GetChildCount(); ++i)
            {
                PSParseNode* constraint = constraintList->GetChild(i);
                constraints.push_back(
                    CreateTableConstraint(constraint, columns.Get(), names, constraint->IsQuoted() ? quotedCase : regularCase));
                if (TC_PRIMARY_KEY != constraints.back()->GetConstraintKind())
                {
                    continue;
                }
                if (nullptr != primaryKey)
                {
                    // A table has one primary key, which lists all its key
                    // columns: a second declaration (in a column's definition
                    // or after the columns) would make a table other than
                    // the one written.
                    RefuseSecondPrimaryKey(*primaryKey, *constraints.back(), columns.Get());
                }
                // The pointer stays valid when the vector grows: growth moves the owning AutoPtrs,
                // while the constraint objects stay where they are.
                primaryKey = constraints.back().Get();
            }
        }

        // The columns are moved last, because the constraint loop and its error messages still
        // read them.
        Support::SharedPtr<TableSpecification> tableSpec(new TableSpecification(
            table.m_catalog, table.m_schema, table.m_table, constraints, std::move(columns)));
        m_nodePtr = Support::AutoPtr<AEStatement>(new AECreateTable(tableSpec));
    }

    // Turns one definition (name, type, constraint) into a column. The type goes to the factory by
    // name with its parameters as text, so DECIMAL(10, 2) gives the name DECIMAL and the
    // parameters 10 and 2. The factory decides whether it can make a column of that type.
    Support::AutoPtr<DSI::DSIResultSetColumn> AEDdlStatementBuilder::CreateColumnDefinition(
        const quarn_wstring& in_catalog, const quarn_wstring& in_schema, const quarn_wstring& in_table,
        PSParseNode* in_definition, DSIExtColumnFactory* in_factory)
    {
        QUARN_ASSERT(in_definition && in_factory);
        if (!IsNonTerminalOf(in_definition, PS_NT_COLUMN_DEFINITION) || (3 != in_definition->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        quarn_wstring columnName;
        GetIdentifier(in_definition->GetChild(0), columnName);

        PSParseNode* dataType = in_definition->GetChild(1);
        if (0 == dataType->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* type = dataType->GetChild(0);
        quarn_wstring typeName;
        std::vector<quarn_wstring> parameters;
        // Stands unless the definition says NULL or NOT NULL or the type is an interval.
        quarn_int32 nullability = DDL_NULLABLE_UNKNOWN;
        if (PS_DT_INTERVAL_DATATYPE == type->GetDataType())
        {
            // An interval column is always nullable: its constraint is not read.
            const PSIntervalDataTypeParseNode* interval = static_cast<const PSIntervalDataTypeParseNode*>(type);
            // Interval types have a node class of their own that holds a type code, so the name is
            // looked up; a code without a name is refused.
            const char16_t* name = Support::SqlDataTypeUtilities::GetSqlTypeName(interval->GetSqlType());
            if (nullptr == name)
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            typeName = quarn_wstring(name);
            // Interval parameters go by position: leading precision first, fractional precision
            // second.
            parameters.push_back(Support::NumberConverter::ConvertUInt32ToWString(interval->GetLeadingPrecision()));
            parameters.push_back(Support::NumberConverter::ConvertUInt32ToWString(interval->GetFractionalPrecision()));
            nullability = DDL_NULLABLE;
        }
        else
        {
            typeName = type->ToString();
            PSParseNode* attributes = (1 < dataType->GetChildCount()) ? dataType->GetChild(1) : nullptr;
            if ((nullptr != attributes) && !IsNull(attributes))
            {
                for (quarn_uint32 i = 0; i < attributes->GetChildCount(); ++i)
                {
                    parameters.push_back(attributes->GetChild(i)->ToString());
                }
            }
            PSParseNode* constraint = in_definition->GetChild(2);
            if (!IsNull(constraint))
            {
                if (!IsNonTerminalOf(constraint, PS_NT_COLUMN_CONSTRAINT_DEFINITION) || (0 == constraint->GetChildCount()) ||
                    (PS_DT_FLAG != constraint->GetChild(0)->GetDataType()))
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                // A flag other than NULL or NOT NULL is refused, since ignoring it would create a
                // column unlike the one written.
                switch (constraint->GetChild(0)->GetFlagValue())
                {
                    case PS_FLAG_NULL: nullability = DDL_NULLABLE; break;
                    case PS_FLAG_NOT_NULL: nullability = DDL_NO_NULLS; break;
                    default: QR_THROW_INVALID_PARSE_TREE();
                }
            }
        }
        Support::AutoPtr<DSI::DSIResultSetColumn> column =
            in_factory->CreateColumn(in_catalog, in_schema, in_table, columnName, typeName, parameters, nullability);
        // The factory signals a type it cannot make with a null column; the refusal names the type
        // as it was passed in.
        if (column.IsNull())
        {
            DSIExtColumnFactory::RefuseColumnType(typeName);
        }
        return column;
    }

    // Resolves the listed names to column positions and returns a primary key or unique constraint
    // on them. For columns (a, b, c), PRIMARY KEY (c, a) gives the positions 2 and 0: the order of
    // the list is kept, not that of the table.
    Support::AutoPtr<TableConstraint> AEDdlStatementBuilder::CreateTableConstraint(
        PSParseNode* in_constraint, DSI::DSIResultSetColumns* in_columns, const ColumnNameIndex& in_names,
        bool in_caseSensitive)
    {
        QUARN_ASSERT(in_constraint && in_columns);
        if (!IsNonTerminalOf(in_constraint, PS_NT_TABLE_CONSTRAINT_DEFINITION) || (2 != in_constraint->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* kind = in_constraint->GetChild(0);
        PSParseNode* list = in_constraint->GetChild(1);
        if ((PS_DT_FLAG != kind->GetDataType()) ||
            ((PS_FLAG_PRIMARY_KEY != kind->GetFlagValue()) && (PS_FLAG_UNIQUE != kind->GetFlagValue())))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const bool isPrimaryKey = (PS_FLAG_PRIMARY_KEY == kind->GetFlagValue());
        const bool quotedCase = DdlCaseSensitive(DdlContext(GetDataEngine()), true);
        // The count doubles as the not-found value: with three columns the valid positions are 0
        // to 2, so 3 cannot be one.
        const quarn_uint16 count = in_columns->GetColumnCount();

        std::vector<quarn_uint16> indexes;
        // A column can be listed once at most, so the column count caps the reservation however
        // long the list is.
        indexes.reserve(std::min<quarn_uint32>(count, list->GetChildCount()));
        // Repeats are marked by position, not by name, so two spellings that resolve to one
        // column, such as a and A without case, are caught as well.
        std::vector<bool> listedAlready(count, false);
        for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
        {
            PSParseNode* listed = list->GetChild(i);
            const quarn_wstring& name = listed->ToString();
            const bool caseSensitive = listed->IsQuoted() ? quotedCase : in_caseSensitive;
            const quarn_uint16 position = in_names.Find(name, caseSensitive, count);
            if (count == position)
            {
                DdlThrow(QR_ERR_COLUMN_NOT_FOUND, name);
            }
            if (listedAlready[position])
            {
                // The message names the list the column is repeated in.
                QR_THROW(QRSqlErrorException(QR_ERR_DUPLICATED_COL_NAME,
                                             Support::LocalizableStringVecBuilder(2)
                                                 .AddParameter(ColumnNameOf(in_columns->GetColumn(position)))
                                                 .AddParameter(quarn_wstring(isPrimaryKey ? u"the PRIMARY KEY" : u"the UNIQUE constraint"))
                                                 .GetParameters()));
            }
            listedAlready[position] = true;
            indexes.push_back(position);
        }
        if (indexes.empty())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        if (isPrimaryKey)
        {
            return Support::MakeAutoPtr<PrimaryKeyConstraint>(std::move(indexes));
        }
        return Support::MakeAutoPtr<UniqueConstraint>(std::move(indexes));
    }

    // Checks the target, builds the query in a scope of its own, and matches the column names
    // against it. Unlike CREATE TABLE, this form tests no support bit, just that the connection is
    // not read-only. The table and the query are required, while the column list may be a null
    // node.
    void AEDdlStatementBuilder::BuildCreateTableAsSelect(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT == in_node.GetNonTerminalType());
        DSIExtDataEngineContext* context = DdlContext(GetDataEngine());
        AEUtils::CheckReadOnly(context, quarn_wstring(u"CREATE"));
        if ((3 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(2)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const ResolvedTable table = ResolveTableName(in_node.GetChild(0));
        if (table.m_exists)
        {
            DdlThrow(QR_ERR_TABLE_OR_VIEW_ALREADY_EXISTS, table.m_table);
        }
        // Read before the query is built, because whether a list exists decides how the query may
        // treat unnamed expressions.
        std::vector<quarn_wstring> columnNames = DdlRenamedColumnNames(in_node.GetChild(1));
        const size_t m = columnNames.size();

        Support::AutoPtr<AERelationalExpr> query;
        {
            // A top-level scope: the query stands alone and has no outer query whose columns it
            // could refer to.
            Support::SharedPtr<AEQueryScope> scope = AEQueryScope::MakeTopLevelScope(GetDataEngine());
            // This is not the read-write value 1, so the query may read from a common table
            // expression, which AETableNameBuilder refuses for writing.
            scope->SetTableOpenType(0);
            scope->SetCurrentClause(AE_QS_NONE);
            // With a column list, as in t (x) AS SELECT a + 1, the new name comes from the list,
            // so an expression without a name is acceptable.
            scope->SetCanNameUnnamedExprs(0 != m);
            AERelationalExprBuilder builder(scope, true);
            query = builder.Build(in_node.GetChild(2));
        }

        const quarn_uint16 regularCase = DdlIdentifierCase(context, DSI::DSI_CONN_IDENTIFIER_CASE);
        const quarn_uint16 quotedCase = DdlIdentifierCase(context, DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE);
        // One rule covers the whole list, since the collected names no longer tell whether they
        // were quoted. It leans to the sensitive side: if quoted names alone keep case, a and A
        // count as two columns.
        const bool caseSensitive = (DDL_IC_SENSITIVE == regularCase) || (DDL_IC_MIXED == regularCase) ||
                                   (DDL_IC_SENSITIVE == quotedCase) || (DDL_IC_MIXED == quotedCase);

        const quarn_uint16 n = query->GetColumnCount();
        // No list was written, so the query's own column names are the ones that have to be
        // unique; columnNames goes to the node empty.
        if (0 == m)
        {
            std::vector<quarn_wstring> queryNames;
            queryNames.reserve(n);
            for (quarn_uint16 i = 0; i < n; ++i)
            {
                queryNames.push_back(ColumnNameOf(query->GetColumn(i)));
            }
            AEUtils::CheckNameUniqueness(caseSensitive, queryNames, quarn_wstring());
        }
        else if (m != n)
        {
            // The message gets the query's count first: for t (a, b) over a query of three columns
            // it receives 3, then 2.
            QR_THROW(QRSqlErrorException(QR_ERR_AS_CLAUSE_INVALID_NUM_COLUMNS,
                                         Support::LocalizableStringVecBuilder(2)
                                             .AddParameter(Support::NumberConverter::ConvertUInt16ToWString(n))
                                             .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(
                                                 static_cast<quarn_uint32>(m)))
                                             .GetParameters()));
        }
        else
        {
            AEUtils::CheckNameUniqueness(caseSensitive, columnNames, quarn_wstring());
        }
        m_nodePtr = Support::AutoPtr<AEStatement>(
            new AECreateTableAsSelect(table.m_schema, table.m_catalog, table.m_table, columnNames, std::move(query)));
    }

    // The connection checks come before the name is resolved, so a refused statement does not ask
    // the data engine about the table.
    void AEDdlStatementBuilder::BuildDropTable(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_DROP_TABLE_STATEMENT == in_node.GetNonTerminalType());
        DSIExtDataEngineContext* context = DdlContext(GetDataEngine());
        AEUtils::CheckReadOnly(context, quarn_wstring(u"DROP"));
        if (0 == (DdlMask(context, DSI::DSI_CONN_DROP_TABLE) & DDL_DT_DROP_TABLE))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_DROP_TABLE_NOT_SUPPORTED));
        }
        if ((1 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        const ResolvedTable table = ResolveTableName(in_node.GetChild(0));
        if (!table.m_exists)
        {
            DdlThrow(QR_ERR_TABLE_OR_VIEW_NOT_FOUND, table.m_table);
        }
        m_nodePtr = Support::AutoPtr<AEStatement>(new AEDropTable(table.m_catalog, table.m_schema, table.m_table));
    }

    // Expects the UNIQUE flag, index type, index name, table and column list. The flag and type
    // may be null nodes. After the checks it opens the table, matches the listed names to columns
    // of that table, and hands the node both the columns and the table they belong to.
    void AEDdlStatementBuilder::BuildCreateIndex(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_CREATE_INDEX_STATEMENT == in_node.GetNonTerminalType());
        DSIExtDataEngineContext* context = DdlContext(GetDataEngine());
        AEUtils::CheckReadOnly(context, quarn_wstring(u"CREATE"));
        if (0 == (DdlMask(context, DSI::DSI_CONN_DDL_INDEX) & DDL_DI_CREATE_INDEX))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CREATE_INDEX_NOT_SUPPORTED));
        }
        if ((5 != in_node.GetChildCount()) || IsNull(in_node.GetChild(2)) || IsNull(in_node.GetChild(3)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        bool isUnique = false;
        PSParseNode* uniqueFlag = in_node.GetChild(0);
        if (!IsNull(uniqueFlag))
        {
            if ((PS_DT_FLAG != uniqueFlag->GetDataType()) || (PS_FLAG_UNIQUE != uniqueFlag->GetFlagValue()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            isUnique = true;
        }
        quarn_wstring indexType;
        GetIdentifier(in_node.GetChild(1), indexType);
        quarn_wstring indexName;
        GetIdentifier(in_node.GetChild(2), indexName);

        const ResolvedTable table = ResolveTableName(in_node.GetChild(3));
        if (!table.m_exists)
        {
            DdlThrow(QR_ERR_TABLE_OR_VIEW_NOT_FOUND, table.m_table);
        }
        // Opened for writing because an index changes the table.
        Support::SharedPtr<DSIExtResultSet> opened =
            GetDataEngine()->OpenTable(table.m_catalog, table.m_schema, table.m_table, DDL_TABLE_OPEN_READ_WRITE);
        // Existence and opening are two separate calls to the data engine, so a table just found
        // can still fail to open.
        if (opened.IsNull())
        {
            DdlThrow(QR_ERR_TABLE_OR_VIEW_NOT_FOUND, table.m_table);
        }

        PSParseNode* list = in_node.GetChild(4);
        if (!IsNonTerminalOf(list, PS_NT_ORDER_COLUMN_LIST) || (0 == list->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        DSI::IColumns* tableColumns = DdlTableColumns(opened.Get());
        // A table without a column list can match no name, so the first listed column is reported
        // as not found.
        if (nullptr == tableColumns)
        {
            DdlThrow(QR_ERR_COLUMN_NOT_FOUND, list->GetChild(0)->GetChild(0)->ToString());
        }
        const quarn_uint16 n = tableColumns->GetColumnCount();
        std::vector<DSIExtIndexColumn> indexColumns;
        indexColumns.reserve(list->GetChildCount());
        for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
        {
            PSParseNode* orderColumn = list->GetChild(i);
            if (!IsNonTerminalOf(orderColumn, PS_NT_ORDER_COLUMN) || (2 != orderColumn->GetChildCount()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            PSParseNode* nameNode = orderColumn->GetChild(0);
            const quarn_wstring& name = nameNode->ToString();
            const bool caseSensitive = DdlCaseSensitive(context, nameNode->IsQuoted());
            DSI::IColumn* found = nullptr;
            // The scan stops at the first match, so when the table has both A and a, a name
            // compared without case takes the earlier of the two.
            for (quarn_uint16 j = 0; (j < n) && (nullptr == found); ++j)
            {
                if (name.IsEqual(ColumnNameOf(tableColumns->GetColumn(j)), caseSensitive))
                {
                    found = tableColumns->GetColumn(j);
                }
            }
            if (nullptr == found)
            {
                DdlThrow(QR_ERR_COLUMN_NOT_FOUND, name);
            }
            // Compared with the names of the table columns already chosen, not with their spelling
            // in the list: in (a, b DESC, a) the third entry is refused, whatever its sort order.
            for (const DSIExtIndexColumn& earlier : indexColumns)
            {
                const quarn_wstring earlierName = ColumnNameOf(earlier.GetTableColumn());
                if (name.IsEqual(earlierName, caseSensitive))
                {
                    DdlThrow(QR_ERR_NON_UNIQUE_COL_REF, earlierName);
                }
            }
            // Stays so when neither ASC nor DESC is written, which keeps an unstated order
            // distinct from an ascending one in the node.
            DSIExtSortOrder order = DSIEXT_SORT_NONE;
            PSParseNode* sortFlag = orderColumn->GetChild(1);
            if (!IsNull(sortFlag))
            {
                if (PS_DT_FLAG != sortFlag->GetDataType())
                {
                    QR_THROW_INVALID_PARSE_TREE();
                }
                switch (sortFlag->GetFlagValue())
                {
                    case PS_FLAG_ASC: order = DSIEXT_SORT_ASCENDING; break;
                    case PS_FLAG_DESC: order = DSIEXT_SORT_DESCENDING; break;
                    default: QR_THROW_INVALID_PARSE_TREE();
                }
            }
            indexColumns.emplace_back(found, order);
        }
        // Tested after the columns, so a wrong column name is reported ahead of a table that
        // cannot take an index.
        Support::SharedPtr<DSIExtSimpleResultSet> indexed = DdlIndexableTable(opened, QR_ERR_CREATE_INDEX_NOT_SUPPORTED);
        m_nodePtr = Support::AutoPtr<AEStatement>(new AECreateIndex(indexName, indexColumns, indexType, isUnique, indexed));
    }

    // Expects the index name and its table. The table must exist, open for writing and carry an
    // index list. Whether it has an index of this name is not looked up here.
    void AEDdlStatementBuilder::BuildDropIndex(PSNonTerminalParseNode& in_node)
    {
        QUARN_ASSERT(PS_NT_DROP_INDEX_STATEMENT == in_node.GetNonTerminalType());
        DSIExtDataEngineContext* context = DdlContext(GetDataEngine());
        AEUtils::CheckReadOnly(context, quarn_wstring(u"DROP"));
        if (0 == (DdlMask(context, DSI::DSI_CONN_DDL_INDEX) & DDL_DI_DROP_INDEX))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_DROP_INDEX_NOT_SUPPORTED));
        }
        if ((2 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        quarn_wstring indexName;
        GetIdentifier(in_node.GetChild(0), indexName);
        const ResolvedTable table = ResolveTableName(in_node.GetChild(1));
        if (!table.m_exists)
        {
            DdlThrow(QR_ERR_TABLE_OR_VIEW_NOT_FOUND, table.m_table);
        }
        Support::SharedPtr<DSIExtResultSet> opened =
            GetDataEngine()->OpenTable(table.m_catalog, table.m_schema, table.m_table, DDL_TABLE_OPEN_READ_WRITE);
        if (opened.IsNull())
        {
            DdlThrow(QR_ERR_TABLE_OR_VIEW_NOT_FOUND, table.m_table);
        }
        m_nodePtr = Support::AutoPtr<AEStatement>(
            new AEDropIndex(indexName, DdlIndexableTable(opened, QR_ERR_DROP_INDEX_NOT_SUPPORTED)));
    }
}
}
