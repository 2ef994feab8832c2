// AEQueryOperation: the name lookup over the output columns.
#include "SQLEngine/AETree/Relational/AEQueryOperation.h"

#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    // Finds an output column by its name, going through GetColumnCount and GetColumn so that the
    // lookup works on whatever columns the concrete operation reports.
    AE_DEFINE_FAILING_DOWNCAST(AEQueryOperation, Sort)
    AE_DEFINE_FAILING_DOWNCAST(AEQueryOperation, TopNSort)

    bool AEQueryOperation::FindColumn(const quarn_wstring& in_name, quarn_uint16& io_index, bool in_caseSensitive)
    {
        if (0 == in_name.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        bool found = false;
        const quarn_uint16 count = GetColumnCount();
        quarn_wstring name;
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            GetColumn(i)->GetName(name);
            if (!AEUtils::NamesEqual(name, in_name, in_caseSensitive))
            {
                continue;
            }
            // The index is written before the duplicate test, and the scan runs on after a hit:
            // looking for A in A, B, A sets 0, then sets 2 and throws. With no match the caller's
            // value stays as it was.
            io_index = i;
            if (found)
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_NON_UNIQUE_COL_REF, Support::LocalizableStringVecBuilder(1).AddParameter(in_name).GetParameters()));
            }
            found = true;
        }
        return found;
    }
}
}
