// INSERT ... DEFAULT VALUES: one row of column defaults per parameter set.
#include "SQLEngine/ETree/Statement/ETDoInsertDefaults.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    ETDoInsertDefaults::ETDoInsertDefaults(Args in_args) :
        ETDMLExecutor(std::move(in_args.m_tableOperand), DSIEXT_DML_INSERT, in_args.m_coalesceParameterSets,
                      std::move(in_args.m_requestedColumns))
    {
    }

    ETNode* ETDoInsertDefaults::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_tableOperand.Get();
    }

    void ETDoInsertDefaults::DoBeginExecution(quarn_uint32 in_numParamSets) { OpenTable(in_numParamSets); }

    void ETDoInsertDefaults::DoExecuteCurrentParamSet(Support::AutoPtr<DSI::IResult>& out_result)
    {
        out_result.Reset();
        StartSetBatch(1);
        ETTable& table = *m_tableOperand;
        table.AppendRow();
        // The count is asked again after every column, as the table reports it.
        for (quarn_uint16 column = 0; column < table.GetColumnCount(); ++column)
        {
            if (table.WriteData(column, nullptr, 0, true))
            {
                ThrowDMLTruncation(DML_NO_ROW_NUMBER, static_cast<quarn_int32>(column) + 1);
            }
        }
        table.OnFinishRowUpdate();
        m_rowCount = 1;
        FinishSetBatch(out_result);
    }

    void ETDoInsertDefaults::DoEndExecution(Support::AutoPtr<DSI::IResult>& out_result) { CloseTable(out_result); }
}
}
