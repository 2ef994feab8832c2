// AENativeRelationExprBuilder: the native query's text, declared columns and
// passing parameters go to the data engine, which makes the native result
// set (a data engine without native queries refuses there).
#include "SQLEngine/AEBuilder/AENativeRelationExprBuilder.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtNativeResultSet.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Builds the relational node for a native query from its text, an optional passing clause
        // and an optional list of declared columns. The columns are made first and checked for
        // duplicate names; the passing clause then fills three parallel lists of values, type
        // metadata and names. The data engine makes the result set from the text and the names,
        // and that result set is asked about the parameter metadata before the node is put
        // together. The order matters, since the later steps use what the earlier ones filled.
        bool NativeIsNonTerminalOf(PSParseNode* in_node, PSNonTerminalType in_type)
        {
            return (PS_DT_PARENT == in_node->GetDataType()) && (in_type == in_node->GetNonTerminalType());
        }

        bool NativeCaseSensitive(DSIExtDataEngineContext* in_context, quarn_int32 in_key)
        {
            const Support::AttributeData* value = in_context->GetConnectionProperty(in_key);
            // A property that is not set counts as not case-sensitive.
            return (nullptr != value) && (3 == value->GetUInt16Value());
        }
    }

    // Appends one entry per definition to each of the three lists, so that index i means the same
    // parameter in all of them. If a definition throws, the entries of those before it remain in
    // the lists.
    void BuildNativePassingClause(PSParseNode* in_list, const Support::SharedPtr<AEQueryScope>& in_queryScope,
                                  AEValueList& io_parameters, AESqlTypeMetadataList& io_metadata,
                                  std::vector<quarn_wstring>& io_names)
    {
        QUARN_ASSERT(in_list && NativeIsNonTerminalOf(in_list, PS_NT_PASSING_CLAUSE_LIST));
        AEValueExprBuilder values(in_queryScope);
        DSIExtDataEngineContext* context = in_queryScope->GetDataEngine()->GetContext().Get();
        for (quarn_uint32 i = 0; i < in_list->GetChildCount(); ++i)
        {
            PSParseNode* definition = in_list->GetChild(i);
            // The three children are the name, the value and the type. Name and type may be null,
            // but their places must be there.
            if (!NativeIsNonTerminalOf(definition, PS_NT_PASSING_CLAUSE_DEFINITION) || (3 != definition->GetChildCount()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            PSParseNode* name = definition->GetChild(0);
            if (!IsNull(name) && (PS_DT_IDENTIFIER != name->GetDataType()))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            Support::SharedPtr<AEValueExpr> value = values.Build(definition->GetChild(1));

            PSParseNode* type = definition->GetChild(2);
            Support::AutoPtr<Support::SqlTypeMetadata> metadata;
            if (IsNull(type))
            {
                // Without a written type the parameter has the type of its value. The metadata is
                // cloned because the list owns its entries, while the value keeps its own.
                metadata.Reset(AEUtils::CloneMetadata(value->GetMetadata()).Detach());
            }
            else if (NativeIsNonTerminalOf(type, PS_NT_DATA_TYPE) && (0 < type->GetChildCount()) &&
                     (PS_DT_IDENTIFIER == type->GetChild(0)->GetDataType()))
            {
                // Length, precision and scale written after the name are not used.
                const quarn_int16 sqlType = context->GetDataTypeForTypeName(type->GetChild(0)->ToString());
                // Zero means the context knows no type of that name; the error carries the name as
                // written.
                if (0 == sqlType)
                {
                    QR_THROW(QRSqlErrorException(
                        QR_ERR_INVALID_SQL_TYPE_SPECIFIED,
                        Support::LocalizableStringVecBuilder(1).AddParameter(type->GetChild(0)->ToString()).GetParameters()));
                }
                metadata.Reset(context->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(sqlType));
            }
            else
            {
                // An interval type here has no type name to look up.
                QR_THROW_INVALID_PARSE_TREE();
            }
            // Nothing is added until the definition has passed its checks, so the lists grow
            // together. An unnamed parameter still gets an entry; leaving it out would shift the
            // later names against their values.
            io_names.push_back(IsNull(name) ? quarn_wstring(u"") : name->ToString());
            io_metadata.push_back(std::move(metadata));
            io_parameters.AddNode(value);
        }
    }

    void AENativeRelationExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_NATIVE_QUERY != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        BuildNativeQuery(in_node);
        QUARN_ASSERT(!m_nodePtr.IsNull());
    }

    void AENativeRelationExprBuilder::BuildNativeQuery(PSNonTerminalParseNode& in_node)
    {
        // Of the three children only the text is required. A null passing clause or column list is
        // allowed and is handled where it is used.
        if ((3 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) ||
            (PS_DT_LITERAL != in_node.GetChild(0)->GetDataType()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        QUARN_ASSERT(!GetQueryScope().IsNull());
        quarn_wstring text;
        GetIdentifier(in_node.GetChild(0), text);

        // Stays without columns when the query declares none, and is passed on to the node like
        // that.
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        PSParseNode* definitions = in_node.GetChild(2);
        if (!IsNull(definitions))
        {
            if (!NativeIsNonTerminalOf(definitions, PS_NT_COLUMN_DEFINITION_LIST))
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            DSIExtDataEngineContext* context = GetQueryScope()->GetDataEngine()->GetContext().Get();
            // Regular and quoted identifiers have separate case settings, and both are read once
            // before the loop.
            const bool regularCase = NativeCaseSensitive(context, DSI::DSI_CONN_IDENTIFIER_CASE);
            const bool quotedCase = NativeCaseSensitive(context, DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE);
            for (quarn_uint32 i = 0; i < definitions->GetChildCount(); ++i)
            {
                PSParseNode* definition = definitions->GetChild(i);
                Support::AutoPtr<DSI::DSIResultSetColumn> column = CreateColumn(definition, GetQueryScope());
                // The quoting of the definition at hand picks the setting for its comparisons with
                // all earlier names; how those were quoted plays no part. With regular names
                // insensitive and quoted ones sensitive, `A` followed by `a` is a duplicate, but
                // `A` followed by `"a"` is not.
                const bool caseSensitive =
                    ((0 < definition->GetChildCount()) && definition->GetChild(0)->IsQuoted()) ? quotedCase : regularCase;
                quarn_wstring name;
                column->GetName(name);
                // Compares with the columns already added, so the new column must not be added
                // until the loop is over, or it would match itself.
                for (quarn_uint16 j = 0; j < columns->GetColumnCount(); ++j)
                {
                    quarn_wstring earlier;
                    columns->GetColumn(j)->GetName(earlier);
                    if (name.IsEqual(earlier, caseSensitive))
                    {
                        QR_THROW(QRSqlErrorException(QR_ERR_NON_UNIQUE_COL_REF,
                                                     Support::LocalizableStringVecBuilder(1).AddParameter(name).GetParameters()));
                    }
                }
                columns->AddColumn(std::move(column));
            }
            // A column list that is present must declare something; leaving the columns out
            // altogether is expressed by a null child.
            if (0 == columns->GetColumnCount())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
        }

        // Shared, not owned by this method alone, and empty when there is no passing clause; the
        // steps below run in either case.
        Support::SharedPtr<AEValueList> parameters(new AEValueList());
        AESqlTypeMetadataList metadata;
        std::vector<quarn_wstring> names;
        if (!IsNull(in_node.GetChild(1)))
        {
            BuildNativePassingClause(in_node.GetChild(1), GetQueryScope(), *parameters, metadata, names);
        }
        // The engine receives only the text and the parameter names here; the values and their
        // metadata go into the node.
        Support::SharedPtr<DSIExtNativeResultSet> resultSet =
            GetQueryScope()->GetDataEngine()->CreateNativeResultSet(text, names);
        // A null result set is an error at this point, because the next line calls into it.
        if (resultSet.IsNull())
        {
            QR_THROW_INVALID_OPERATION("CreateNativeResultSet");
        }
        resultSet->GetParameterMetadata(metadata, true);
        // Checked after the result set has been given the list, so the check sees the metadata as
        // the node will receive it.
        AEUtils::CheckNativeParameterForNullMetadata(ViewMetadataList(metadata));
        m_nodePtr = Support::AutoPtr<AERelationalExpr>(
            new AENativeRelationalExpr(resultSet, parameters, metadata, names, std::move(columns)));
    }
}
}
