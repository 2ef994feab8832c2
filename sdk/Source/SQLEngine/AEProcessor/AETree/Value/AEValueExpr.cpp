// AEValueExpr: metadata, the column face and name matching of value nodes.
#include "SQLEngine/AETree/Value/AEValueExpr.h"

#include "DSI/Client/DSIHasherFactory.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Logging/ILogger.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Holds what value nodes have in common: an optional type, a column description created with
    // the node, and the flags for parameters and null values. The simple getters read straight
    // from the column description, while GetMetadata throws until a type has been set. SetName
    // gives an unnamed expression its name, and MatchName decides whether a possibly qualified
    // name from a query means this column.
    AEValueExpr::AEValueExpr() : m_colMetadata(new DSI::DSIColumnMetadata()) {}

    // Type and column description are cloned, so renaming or retyping the copy leaves in_other
    // alone. The type may be absent, but the column description is cloned without a test and has
    // to exist. The shared-object base is default-constructed, so the sharing state of in_other is
    // not taken over.
    AEValueExpr::AEValueExpr(const AEValueExpr& in_other)
        : AENode(in_other),
          DSI::IColumn(in_other),
          Support::UnsafeSharedObject(),
          m_typeMetadata(in_other.m_typeMetadata.IsNull() ? nullptr : in_other.m_typeMetadata->Clone()),
          m_colMetadata(in_other.m_colMetadata->Clone()),
          m_containsParameter(in_other.m_containsParameter),
          m_isNullValue(in_other.m_isNullValue)
    {
    }

    AEValueExpr::~AEValueExpr() = default;

    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, BinaryValueExpr)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, UnaryValueExpr)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, AggrFunction)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, BooleanValueExpr)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, Column)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, CountStarAggrFunction)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, Default)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, Literal)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, IntervalLiteral)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, Parameter)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, ProxyColumn)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, SearchedCase)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, SearchedWhenClause)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, SimpleCase)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, SimpleWhenClause)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, CustomAggregateFn)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, CustomScalarFn)
    AE_DEFINE_FAILING_DOWNCAST(AEValueExpr, ScalarFn)

    quarn_unsigned_native AEValueExpr::GetColumnSize()
    {
        // Without a type the stored length is the best answer available; with one, the type turns
        // that length into the column size.
        if (m_typeMetadata.IsNull())
        {
            return m_colMetadata->m_columnLength;
        }
        return m_typeMetadata->GetColumnSize(m_colMetadata->m_columnLength);
    }

    quarn_int32 AEValueExpr::GetSearchable() { return m_colMetadata->m_searchable; }

    void AEValueExpr::GetLabel(quarn_wstring& out_label) { out_label = m_colMetadata->m_label; }

    // An expression computes its value: it has no base column or table,
    // whatever name it goes by or description it copied from an operand
    // (a CASE or an aggregate copies its operand's, base names included;
    // an application writing its own UPDATE from these names would name an
    // alias, a generated name or a column it cannot set). Columns, proxies
    // and aliases answer for what they stand for.
    quarn_wstring AEValueExpr::GetBaseColumnName() { return quarn_wstring(u""); }

    void AEValueExpr::GetName(quarn_wstring& out_name) { out_name = m_colMetadata->m_name; }

    quarn_wstring AEValueExpr::GetBaseTableName() { return quarn_wstring(u""); }

    void AEValueExpr::GetTableName(quarn_wstring& out_name) { out_name = m_colMetadata->m_tableName; }
    void AEValueExpr::GetCatalogName(quarn_wstring& out_name) { out_name = m_colMetadata->m_catalogName; }
    void AEValueExpr::GetSchemaName(quarn_wstring& out_name) { out_name = m_colMetadata->m_schemaName; }

    Support::SqlTypeMetadata* AEValueExpr::GetMetadata()
    {
        // A node starts out without a type, so asking before one has been set is an error and not
        // a null result.
        if (m_typeMetadata.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetMetadata");
        }
        return m_typeMetadata.Get();
    }

    DSI::DSIColumnMetadata* AEValueExpr::GetColumnMetadata()
    {
        if (m_colMetadata.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetColumnMetadata");
        }
        // The node keeps ownership; the caller gets a plain pointer into it.
        return m_colMetadata.Get();
    }

    quarn_int32 AEValueExpr::GetUpdatable() { return m_colMetadata->m_updatable; }

    void AEValueExpr::LogColumn(Support::ILogger* in_log)
    {
        QUARN_ASSERT(in_log);
        in_log->LogFunctionEntrance("Quarn::SQLEngine", "AEValueExpr", "LogColumn");
        quarn_wstring name;
        // The name is fetched through GetName and then converted, because the log takes narrow
        // text.
        GetName(name);
        Support::quarn_string text;
        name.GetAsAnsiStringInAppEncoding(text);
        // The text goes in as an argument of "%s", so a percent sign inside a column name is not
        // read as a format directive.
        in_log->LogTrace("Quarn::DSI", "DSIColumn", "LogColumn", "%s", ("\tName: " + text).c_str());
        // This step needs a type: GetMetadata above throws when none has been set, after the name
        // has already been logged.
        GetMetadata()->GetTypeName().GetAsAnsiStringInAppEncoding(text);
        in_log->LogTrace("Quarn::DSI", "DSIColumn", "LogColumn", "%s", ("\tType: " + text).c_str());
    }

    bool AEValueExpr::IsAutoUnique() { return m_colMetadata->m_autoUnique; }
    bool AEValueExpr::IsCaseSensitive() { return m_colMetadata->m_caseSensitive; }
    quarn_int32 AEValueExpr::IsNullable() { return m_colMetadata->m_nullable; }
    bool AEValueExpr::IsUnnamed() { return m_colMetadata->m_unnamed; }
    bool AEValueExpr::GetFourthFlag() { return m_colMetadata->m_fourthFlag; }
    quarn_int32 AEValueExpr::GetCollatingCoercibility() { return m_colMetadata->m_collatingCoercibility; }
    Support::SharedPtr<DSI::ICollation> AEValueExpr::GetCollation() { return m_colMetadata->m_collation; }

    Support::AutoPtr<Support::IHasher> AEValueExpr::CreateHasher(quarn_uint32 in_seed)
    {
        Support::AutoPtr<Support::IHasher> hasher;
        // The factory fills the pointer passed to it, and ownership then moves to the caller.
        DSI::DSIHasherFactory::CreateHasher(hasher, this, in_seed);
        return hasher;
    }

    void AEValueExpr::SetName(const quarn_wstring& in_name)
    {
        // Only a node still marked unnamed may be named. The flag is cleared at the end, so a
        // second call would trip this assertion.
        QUARN_ASSERT(m_colMetadata->m_unnamed);
        m_colMetadata->m_name = in_name;
        // The given name belongs to the expression and not to a stored column, so the base column
        // name is emptied while the label follows the new name.
        m_colMetadata->m_baseColumnName = quarn_wstring();
        m_colMetadata->m_label = in_name;
        m_colMetadata->m_unnamed = false;
    }

    // The column part must be present and equal; table, schema and catalog count only where the
    // query wrote them. All four parts are compared under the case rule chosen by their own
    // quoting.
    bool AEValueExpr::MatchName(
        const AEQColumnName& in_qColName,
        bool in_unquotedCaseSensitive,
        bool in_quotedCaseSensitive)
    {
        QUARN_ASSERT(0 < in_qColName.m_column.GetLength());
        quarn_wstring name;
        quarn_wstring table;
        quarn_wstring schema;
        quarn_wstring catalog;
        GetName(name);
        GetTableName(table);
        GetSchemaName(schema);
        GetCatalogName(catalog);
        // The quoting in the query decides, not how the column was defined. With unquoted names
        // insensitive and quoted ones sensitive, id matches a column ID but "id" does not.
        auto sensitivity = [&](bool in_quoted) { return in_quoted ? in_quotedCaseSensitive : in_unquotedCaseSensitive; };
        // A column without a name cannot be meant by any name in a query.
        if (0 == name.GetLength())
        {
            return false;
        }
        if (!AEUtils::NamesEqual(name, in_qColName.m_column, sensitivity(in_qColName.m_isColumnQuoted)))
        {
            return false;
        }
        // An empty part places no demand on the column: T.A leaves schema and catalog empty, so it
        // matches column A of a table T in any schema.
        auto partMatches = [&](const quarn_wstring& in_part, bool in_quoted, const quarn_wstring& in_mine) {
            return (0 == in_part.GetLength()) || AEUtils::NamesEqual(in_mine, in_part, sensitivity(in_quoted));
        };
        return partMatches(in_qColName.m_table, in_qColName.m_isTableQuoted, table) &&
               partMatches(in_qColName.m_schema, in_qColName.m_isSchemaQuoted, schema) &&
               partMatches(in_qColName.m_catalog, in_qColName.m_isCatalogQuoted, catalog);
    }

    // Fills in the four name parts only; the quoting flags of io_qColName keep the values they
    // had.
    void AEValueExpr::GetQColName(AEQColumnName& io_qColName)
    {
        GetCatalogName(io_qColName.m_catalog);
        GetSchemaName(io_qColName.m_schema);
        GetTableName(io_qColName.m_table);
        GetName(io_qColName.m_column);
    }
}
}
