// DELETE ... WHERE: the rows of the target table that the condition selects
// are deleted through the table's batch protocol.
#include "SQLEngine/ETree/Statement/ETDoSearchedDelete.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    ETDoSearchedDelete::ETDoSearchedDelete(Args in_args) :
        ETSearchedDMLExecutor(std::move(in_args.m_tableOperand), DSIEXT_DML_DELETE, std::move(in_args.m_condition),
                              std::move(in_args.m_memoryManager), in_args.m_cancelFlag,
                              in_args.m_coalesceParameterSets, std::move(in_args.m_requestedColumns))
    {
    }

    ETNode* ETDoSearchedDelete::GetChild(quarn_size_t in_index) const
    {
        switch (in_index)
        {
            case 0:
                return m_tableOperand.Get();
            case 1:
                return m_condition.Get();
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETDoSearchedDelete::DoExecuteCurrentParamSet(Support::AutoPtr<DSI::IResult>& out_result)
    {
        ETTable& table = *m_tableOperand;
        RunParamSet(out_result, [this, &table] { ScanTarget([&table] { table.DeleteRow(); }); });
    }
}
}
