// ETIndexComparator: the data engine's comparator or the standard one.
#include "SQLEngine/ETree/TemporaryTable/ETIndexComparator.h"

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    Support::AutoPtr<ETCellComparator> ETIndexComparator::CreateCellComparator(
        const Support::SqlTypeMetadata* in_metadata, const DSI::DSIColumnMetadata* in_column,
        DSIExtEngineServices* in_provider)
    {
        if (nullptr == in_metadata)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        Support::AutoPtr<ETCellComparator> custom = CreateCustomCellComparator(in_provider, in_metadata);
        if (!custom.IsNull())
        {
            return custom;
        }
        // Every column description carries a collation; a missing column
        // compares characters as the BINARY collation does.
        DSI::ICollation* collation = (nullptr == in_column) ? nullptr : in_column->m_collation.Get();
        switch (in_metadata->GetSqlType())
        {
            case 1:   // SQL_CHAR
            case 12:  // SQL_VARCHAR
            case -1:  // SQL_LONGVARCHAR
            case -8:  // SQL_WCHAR
            case -9:  // SQL_WVARCHAR
            case -10: // SQL_WLONGVARCHAR
            {
                Support::SharedPtr<DSI::ICollation> binary;
                if (nullptr == collation)
                {
                    binary = DSI::DSIBinaryCollation::GetInstance();
                    collation = binary.Get();
                }
                const Support::EncodingType encoding = in_metadata->GetEncoding();
                return Support::AutoPtr<ETCellComparator>(
                    new ETTrimCharCellComparator(collation->CreateCollator(encoding), encoding));
            }
            default:
                // Floating-point keys take the key set's total order too: the
                // IN-list seek sorts its values with this comparator and drops
                // neighbours that compare equal, so a NaN equal to every value
                // would drop the values beside it.
                return CreateKeyCellComparator(in_metadata, collation);
        }
    }
}
}
