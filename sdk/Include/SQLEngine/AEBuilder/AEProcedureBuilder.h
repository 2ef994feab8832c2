// AEProcedureBuilder: builds a stored-procedure call ({call p(...)} or
// {? = call p(...)}) into a procedure node over the data engine's procedure;
// the node itself checks the arguments against the procedure's parameters.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataSource;

    class AEProcedureBuilder : public AEBuilderBaseT<AEProcedure, Support::AutoPtr<AEProcedure>>
    {
    public:
        /// "InvalidArgument" for a null data engine.
        explicit AEProcedureBuilder(DSIExtDataSource* in_dataEngine);

        void VisitNonTerminalParseNode(PSNonTerminalParseNode& in_node) override;

    private:
        struct ProcInfo
        {
            Support::SharedPtr<DSIExtProcedure> m_procedure;
            Support::SharedPtr<AEValueList> m_arguments;
            bool m_hasReturnValue = false;
        };

        void BuildProcedureCall(PSNonTerminalParseNode& in_node);
        ProcInfo BuildProcInfo(PSParseNode* in_node);
        void BuildParamsList(PSParseNode* in_node, ProcInfo& io_info);

        DSIExtDataSource* m_dataEngine;
    };
}
}
