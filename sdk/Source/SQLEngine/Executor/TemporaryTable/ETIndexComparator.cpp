// ETIndexComparator: the data engine's comparator or the standard one.
#include "SQLEngine/TemporaryTable/ETIndexComparator.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtEngineServices.h"
#include "SQLEngine/TemporaryTable/ETKeySet.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Picks the comparator for the cells of one column by asking in a fixed order: the data
    // engine's factory first, then a floating-point comparator for the approximate types, then the
    // key comparator with the column's collation. Missing metadata is refused before any of them
    // is asked.
    Support::AutoPtr<ETCellComparator> ETIndexComparator::CreateCellComparator(
        const Support::SqlTypeMetadata* in_metadata, const DSI::DSIColumnMetadata* in_column,
        DSIExtEngineServices* in_provider)
    {
        if (nullptr == in_metadata)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if ((nullptr != in_provider) && (nullptr != in_provider->GetCellComparatorFactory()))
        {
            Support::AutoPtr<ETCellComparator> custom =
                in_provider->GetCellComparatorFactory()->CreateCellComparator(in_metadata);
            // The factory may decline a type by returning null; the standard choice below then
            // applies.
            if (!custom.IsNull())
            {
                return custom;
            }
        }
        switch (in_metadata->GetSqlType())
        {
            case 7: // SQL_REAL
                return CreateOrdinaryFloatCellComparator(false);
            // SQL_FLOAT goes with SQL_DOUBLE and not with SQL_REAL, because ODBC stores it in 8
            // bytes and SQL_REAL in 4.
            case 6: // SQL_FLOAT
            case 8: // SQL_DOUBLE
                return CreateOrdinaryFloatCellComparator(true);
            default:
                break;
        }
        // Every column description carries a collation; a missing column
        // compares characters as the BINARY collation does.
        return CreateKeyCellComparator(in_metadata, (nullptr == in_column) ? nullptr : in_column->m_collation.Get());
    }
}
}
