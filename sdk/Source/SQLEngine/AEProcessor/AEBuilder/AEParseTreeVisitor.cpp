// AEParseTreeVisitor: every visit falls to DefaultVisit, which refuses the
// node; GetIdentifier and IsNull read the nodes every builder meets.
#include "SQLEngine/AEBuilder/AEParseTreeVisitor.h"

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/Parser/PSScalarOrAggrFnParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    // Gives the builders a common refusal of parse nodes they do not expect. A builder overrides
    // the visits for the node kinds it handles, as AEBooleanExprBuilder does for non-terminals,
    // and the other kinds end in an invalid-parse-tree exception. The free functions rest on one
    // convention: an optional element left out of the statement is a node of null type, not a null
    // pointer.
    void AEParseTreeVisitor::VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) { DefaultVisit(in_node); }
    void AEParseTreeVisitor::VisitNullParseNode(PSNullParseNode& in_node) { DefaultVisit(in_node); }
    void AEParseTreeVisitor::VisitFlagParseNode(PSFlagParseNode& in_node) { DefaultVisit(in_node); }
    void AEParseTreeVisitor::VisitIdentifierParseNode(PSIdentifierParseNode& in_node) { DefaultVisit(in_node); }
    void AEParseTreeVisitor::VisitParameterParseNode(PSParameterParseNode& in_node) { DefaultVisit(in_node); }
    void AEParseTreeVisitor::VisitLiteralParseNode(PSLiteralParseNode& in_node) { DefaultVisit(in_node); }
    void AEParseTreeVisitor::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode& in_node) { DefaultVisit(in_node); }
    void AEParseTreeVisitor::VisitIntervalDataTypeParseNode(PSIntervalDataTypeParseNode& in_node) { DefaultVisit(in_node); }
    void AEParseTreeVisitor::VisitScalarOrAggrFnParseNode(PSScalarOrAggrFnParseNode& in_node) { DefaultVisit(in_node); }

    void AEParseTreeVisitor::DefaultVisit(PSParseNode&)
    {
        QR_THROW_INVALID_PARSE_TREE();
    }

    // A null node leaves out_text as it was, so the caller must pass a string that already holds
    // the wanted default; CreateColumn passes a new one.
    void GetIdentifier(PSParseNode* in_node, Support::quarn_wstring& out_text)
    {
        QUARN_ASSERT(in_node);
        if (!IsNull(in_node))
        {
            out_text = in_node->ToString();
        }
    }

    // Tests the kind of node, so the pointer itself must not be null. PS_DT_NULL marks an absent
    // element and is unrelated to PS_NT_NULL, the non-terminal of the NULL predicate.
    bool IsNull(PSParseNode* in_node)
    {
        QUARN_ASSERT(in_node);
        return PS_DT_NULL == in_node->GetDataType();
    }
}
}
