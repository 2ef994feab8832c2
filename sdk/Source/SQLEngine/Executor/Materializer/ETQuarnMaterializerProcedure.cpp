// ETQuarnMaterializer: a procedure call's relation, its arguments converted to
// the types the procedure expects.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include <vector>

#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeProcedure(AEProcedure* in_node)
    {
        QUARN_ASSERT(in_node);
        const Support::SharedPtr<DSIExtProcedure>& procedure = in_node->GetProcedure();
        const AESqlTypeMetadataList& expected = in_node->GetExpectedArgMetadata();
        const bool bindsReturnValue = in_node->IsReturnValueArgumentGiven();

        Support::AutoPtr<ETValueList> arguments(new ETValueList());
        if (in_node->HasArguments())
        {
            // Argument k fills the position the procedure node hands it to:
            // one further when the procedure's return value is not bound by
            // the call, one before when the call binds a return value the
            // procedure does not have; the return-value marker itself is not
            // converted. DEFAULT and parameter markers stay as they are, so
            // the call still sees which arguments ask for the default.
            const bool hasReturnValue = procedure->HasReturnValue();
            const bool skipsMarker = bindsReturnValue && !hasReturnValue;
            const quarn_size_t shift = (!bindsReturnValue && hasReturnValue) ? 1 : 0;
            Support::IWarningListener* listener = GetExecutorContext()->GetWarningListener();
            DSI::IConnection* connection = GetParentConnection();
            AEValueList* list = in_node->GetArguments();
            for (quarn_uint32 k = 0; k < list->GetChildCount(); ++k)
            {
                AEValueExpr* argument = list->GetChild(k)->GetAsValueExpr();
                Support::AutoPtr<ETValueExpr> value = MaterializeValueExpr(argument);
                const quarn_size_t position = skipsMarker ? (k - 1) : (k + shift);
                const bool isMarkerOrDefault = (AE_NT_VX_PARAMETER == argument->GetNodeType()) ||
                                               (AE_NT_VX_DEFAULT == argument->GetNodeType());
                const bool isReturnMarker = bindsReturnValue && (0 == k);
                if (!isMarkerOrDefault && !isReturnMarker && (position < expected.size()) &&
                    (nullptr != expected[position]))
                {
                    ETMaterializerUtils::AddConversionNode(argument, expected[position].Get(), value, listener, false,
                                                           connection);
                }
                arguments->AppendNode(Support::SharedPtr<ETValueExpr>(value.Detach()));
            }
        }
        return Support::AutoPtr<ETRelationalExpr>(
            new ETProcedure(procedure, expected, std::move(arguments), bindsReturnValue));
    }
}
}
