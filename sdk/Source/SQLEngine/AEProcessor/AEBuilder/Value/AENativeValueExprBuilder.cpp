// AENativeValueExprBuilder: the declared result column and the passing
// parameters are built, then the data engine makes the native object (a
// data engine without native values refuses there).
#include "SQLEngine/AEBuilder/AENativeValueExprBuilder.h"

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"
#include "SQLEngine/AEBuilder/AENativeRelationExprBuilder.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtNativeValueExpr.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    // Turns a native value parse node into one AENativeValueExpr. The visitor accepts only that
    // node type and hands over to the build step, which checks the shape of the tree, builds the
    // declared column and the passing parameters in the current query scope, and then asks the
    // data engine for the native object. The finished expression is left in m_nodePtr; a malformed
    // tree throws before anything is built.
    void AENativeValueExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node)
    {
        if (PS_NT_NATIVE_VALUE != in_node.GetNonTerminalType())
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        BuildNativeValueExpr(in_node);
        QUARN_ASSERT(!m_nodePtr.IsNull());
    }

    void AENativeValueExprBuilder::BuildNativeValueExpr(PSNonTerminalParseNode& in_node)
    {
        // Child 0 is the literal text, child 1 the passing clause and child 2 the returning
        // clause. Child 1 may be null, so it is not tested here. The count comes first so that the
        // later tests only ask for children that exist.
        if ((3 != in_node.GetChildCount()) || IsNull(in_node.GetChild(0)) || IsNull(in_node.GetChild(2)) ||
            (PS_DT_LITERAL != in_node.GetChild(0)->GetDataType()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        PSParseNode* returning = in_node.GetChild(2);
        if ((PS_DT_PARENT != returning->GetDataType()) || (PS_NT_RETURNING_CLAUSE != returning->GetNonTerminalType()))
        {
            QR_THROW_INVALID_PARSE_TREE();
        }
        QUARN_ASSERT(!GetQueryScope().IsNull());
        quarn_wstring text;
        GetIdentifier(in_node.GetChild(0), text);
        Support::AutoPtr<DSI::DSIResultSetColumn> column = CreateColumn(returning, GetQueryScope());

        Support::SharedPtr<AEValueList> parameters(new AEValueList());
        AESqlTypeMetadataList metadata;
        std::vector<quarn_wstring> names;
        // Without a passing clause the parameters, metadata and names stay empty, and the engine
        // is still called with the empty name list.
        if (!IsNull(in_node.GetChild(1)))
        {
            BuildNativePassingClause(in_node.GetChild(1), GetQueryScope(), *parameters, metadata, names);
        }
        Support::SharedPtr<DSIExtNativeValueExpr> native =
            GetQueryScope()->GetDataEngine()->CreateNativeValueExpression(text, names);
        if (native.IsNull())
        {
            QR_THROW_INVALID_OPERATION("CreateNativeValueExpression");
        }
        native->GetParameterMetadata(metadata, true);
        // The check follows GetParameterMetadata so that it sees the list as the native object
        // left it.
        AEUtils::CheckNativeParameterForNullMetadata(ViewMetadataList(metadata));
        m_nodePtr = Support::SharedPtr<AEValueExpr>(
            new AENativeValueExpr(native, column->GetMetadata(), parameters, metadata, names));
    }
}
}
