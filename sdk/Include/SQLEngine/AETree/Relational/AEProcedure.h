// AEProcedure: a call of a stored procedure of the data engine. Its rows are
// those of the procedure's current result set, its children the call's
// arguments, checked at construction against the procedure's declarations.
#pragma once

#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtProcedure.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
    class IResult;
}

namespace SQLEngine
{
    class AEProcedure : public AERelationalExpr
    {
    public:
        /// in_arguments may be null (a call without argument list);
        /// in_hasReturnValueArgument: the first argument is the return-value marker.
        AEProcedure(Support::SharedPtr<DSIExtProcedure> in_procedure, Support::SharedPtr<AEValueList> in_arguments,
                    bool in_hasReturnValueArgument);

        ~AEProcedure() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AEProcedure* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_PROCEDURE; }
        quarn_wstring GetLogString() const override;
        quarn_uint32 GetChildCount() const override;
        const AENode* GetChild(quarn_uint32 in_index) const override;
        AENode* GetChild(quarn_uint32 in_index) override;
        void Validate() override;
        void CollectChildPointers(std::vector<AENode*>& io_pointers) override;
        quarn_uint16 GetColumnCount() override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        void SetDataNeeded(quarn_uint16, bool) override {}

        AE_OVERRIDE_DOWNCAST(Procedure)

        /// Replaces an empty (or absent) argument list.
        void SetArguments(Support::SharedPtr<AEValueList> in_arguments);
        AEValueList* GetArguments() const;
        bool HasArguments() const;
        const Support::SharedPtr<DSIExtProcedure>& GetProcedure() const;
        DSI::IResult* GetCurrentResult() const;

        bool IsReturnValueArgumentGiven() const { return m_hasReturnValueArgument; }

        /// The declared type of each parameter number (null where none is declared).
        const AESqlTypeMetadataList& GetExpectedArgMetadata() const { return m_expectedArgMetadata; }

        void InitializeExpectedArgMetadata();

    private:
        AEProcedure(const AEProcedure& in_other);

        DSI::IColumns* GetResultColumns() const;

        Support::SharedPtr<AEValueList> m_arguments;
        Support::SharedPtr<DSIExtProcedure> m_procedure;
        AESqlTypeMetadataList m_expectedArgMetadata;
        bool m_hasReturnValueArgument;
    };
}
}
