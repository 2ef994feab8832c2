// AEStatementBuilderBase: what the statement builders share.
#include "SQLEngine/AEBuilder/AEStatementBuilderBase.h"

#include "DSI/Core/IColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEDdlStatementBuilder.h"
#include "SQLEngine/AEBuilder/AEDmlStatementBuilder.h"
#include "SQLEngine/AEBuilder/AEProcedureBuilder.h"
#include "SQLEngine/AEBuilder/AEQueryBuilder.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

namespace Quarn
{
namespace SQLEngine
{
    // Ties every statement builder to one data source: the base builder starts with an empty query
    // scope, the source pointer is stored as given, and a null source is refused by an exception,
    // so no builder can exist without one.
    AEStatementBuilderBase::AEStatementBuilderBase(DSIExtDataSource* in_dataEngine)
        : AEBuilderBaseT(Support::SharedPtr<AEQueryScope>()), m_dataEngine(in_dataEngine)
    {
        // The test runs after the initialisers, which is sound because they only copy the pointer
        // and do not follow it.
        if (nullptr == in_dataEngine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }
}
}
