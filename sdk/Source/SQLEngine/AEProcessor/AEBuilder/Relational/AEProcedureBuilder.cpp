// AEProcedureBuilder: the procedure is found through the data engine and each
// argument is built as a value in a scope without tables.
#include "SQLEngine/AEBuilder/AEProcedureBuilder.h"

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtParameterMetadata.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    // The base class gets a null scope because a procedure call does not stand inside a query
    // block. The scope for the arguments is made in BuildParamsList, so GetQueryScope must not be
    // relied on in this builder.
    AEProcedureBuilder::AEProcedureBuilder(DSIExtDataSource* in_dataEngine)
        : AEBuilderBaseT(Support::SharedPtr<AEQueryScope>()), m_dataEngine(in_dataEngine)
    {
        if (nullptr == in_dataEngine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void AEProcedureBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_PROCEDURE_CALL != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        BuildProcedureCall(in_node);
        QUARN_ASSERT(!m_nodePtr.IsNull());
    }

    void AEProcedureBuilder::BuildProcedureCall(PSNonTerminalParseNode& in_node)
    {
        // The call has two children: 0 the return value marker, which may be a null node, and 1
        // the procedure with its arguments. Child 1 is tested for null here because BuildProcInfo
        // reads its children straight away.
        if ((2 != in_node.GetChildCount()) || IsNull(in_node.GetChild(1)))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        ProcInfo info = BuildProcInfo(&in_node);
        m_nodePtr = Support::AutoPtr<AEProcedure>(new AEProcedure(info.m_procedure, info.m_arguments, info.m_hasReturnValue));
    }

    // Works in three steps: read the name, open the procedure, then build the arguments. The
    // arguments come last because an empty argument list is filled from the metadata of the opened
    // procedure.
    AEProcedureBuilder::ProcInfo AEProcedureBuilder::BuildProcInfo(PSParseNode* in_node)
    {
        if (2 != in_node->GetChildCount())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* procedure = in_node->GetChild(1);
        // The procedure node holds the name and the argument list, and the name in turn holds a
        // qualifier and the plain name.
        if ((2 != procedure->GetChildCount()) || (2 != procedure->GetChild(0)->GetChildCount()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* nameNode = procedure->GetChild(0);
        const quarn_wstring name = nameNode->GetChild(1)->ToString();
        quarn_wstring catalog;
        quarn_wstring schema;
        PSParseNode* qualifier = nameNode->GetChild(0);
        // Without a qualifier both strings are still empty when they reach AdjustCatalogAndSchema.
        if (!IsNull(qualifier))
        {
            if (2 != qualifier->GetChildCount())
            {
                QR_THROW_INVALID_PARSE_TREE();
            }
            GetIdentifier(qualifier->GetChild(0), catalog);
            GetIdentifier(qualifier->GetChild(1), schema);
        }
        DSIExtDataEngineContext* context = m_dataEngine->GetContext().Get();
        // Both names are adjusted before the lookup. The error below is built from the same
        // adjusted values, so it reports the name that was really searched for.
        AEUtils::AdjustCatalogAndSchema(context, catalog, schema, true);

        ProcInfo info;
        // The procedure is counted intrusively: the data engine's shared
        // pointer holds one counted reference (its deleter releases it) and
        // the node takes a reference of its own.
        std::shared_ptr<DSIExtProcedure> opened = m_dataEngine->OpenProcedure(catalog, schema, name);
        if (!opened)
        {
            // The message joins the name parts with the connection's own catalog separator and
            // falls back to a dot when that property is not set.
            const Support::AttributeData* separator = context->GetConnectionProperty(DSI::DSI_CONN_CATALOG_NAME_SEPARATOR);
            QR_THROW(QRSqlErrorException(
                QR_ERR_STORED_PROCEDURE_NOT_FOUND,
                Support::LocalizableStringVecBuilder(1)
                    .AddParameter(QRUtils::BuildQualifiedName(
                        0 != schema.GetLength(), catalog, schema, name,
                        (nullptr == separator) ? quarn_wstring(u".") : separator->GetWStringValue()))
                    .GetParameters()));
        }
        // The reference must be taken while the local shared pointer is still alive, since that
        // pointer gives up its own on return. BuildParamsList also reads the procedure from info,
        // so this comes before that call.
        info.m_procedure = Support::SharedPtr<DSIExtProcedure>(opened.get());
        BuildParamsList(in_node, info);
        return info;
    }

    // The return value, if there is one, becomes the first argument and m_hasReturnValue records
    // it. A call such as {? = call p(1, 2)} therefore yields three arguments, with the marker in
    // front.
    void AEProcedureBuilder::BuildParamsList(PSParseNode* in_node, ProcInfo& io_info)
    {
        QUARN_ASSERT(in_node);
        io_info.m_hasReturnValue = false;
        io_info.m_arguments = Support::SharedPtr<AEValueList>(new AEValueList());

        // One top-level scope and one value builder serve the return value and the written
        // arguments alike.
        Support::SharedPtr<AEQueryScope> scope = AEQueryScope::MakeTopLevelScope(m_dataEngine);
        AEValueExprBuilder values(scope);

        PSParseNode* returnValue = in_node->GetChild(0);
        QUARN_ASSERT(returnValue);
        if (!IsNull(returnValue))
        {
            io_info.m_hasReturnValue = true;
            io_info.m_arguments->AddNode(values.Build(returnValue));
        }
        PSParseNode* procedure = in_node->GetChild(1);
        QUARN_ASSERT(procedure);
        PSParseNode* list = procedure->GetChild(1);
        // A null node means that no argument list was written at all. Unlike empty parentheses,
        // this adds no default parameters.
        if (IsNull(list))
        {
            return;
        }
        if (0 == list->GetChildCount())
        {
            // Empty parentheses: every parameter but the return value takes
            // its default.
            const std::vector<DSIExtParameterMetadata*>* parameters = io_info.m_procedure->GetParameters();
            if (nullptr == parameters)
            {
                return;
            }
            DSIExtDataEngineContext* context = m_dataEngine->GetContext().Get();
            QUARN_ASSERT(context);
            for (size_t i = 0; i < parameters->size(); ++i)
            {
                // The return value was already handled above from its own marker, so it gets no
                // default entry here.
                if (DSI_PARAM_RETURN_VALUE == (*parameters)[i]->GetParameterType())
                {
                    continue;
                }
                // Numbers start at 1 and count the return value too. With the parameters return
                // value, a and b, the first is skipped and a and b get the numbers 2 and 3.
                AEParameter* parameter = new AEParameter(static_cast<quarn_uint16>(i + 1), true, context);
                // The node gets an owner before it is registered, so it is released if the
                // registration throws.
                Support::SharedPtr<AEValueExpr> held(parameter);
                context->RegisterParameter(parameter, true);
                io_info.m_arguments->AddNode(held);
            }
            return;
        }
        for (quarn_uint32 i = 0; i < list->GetChildCount(); ++i)
        {
            io_info.m_arguments->AddNode(values.Build(list->GetChild(i)));
        }
    }
}
}
