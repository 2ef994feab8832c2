// DSIExtEngineServices: the creators run in the order the engine relies on.
#include "SQLEngine/Context/DSIExtEngineServices.h"

namespace Quarn
{
namespace SQLEngine
{
    Support::AutoPtr<ETCellComparator> DSIExtCellComparatorFactory::CreateCellComparator(
        const Support::SqlTypeMetadata*)
    {
        return Support::AutoPtr<ETCellComparator>();
    }

    void DSIExtEngineServices::Initialize(DSIExtDataSource* in_dataEngine)
    {
        m_dataEngine = in_dataEngine;
        CreateCellComparatorFactory();
        CreateCustomObjectFactory();
        CreateColumnFactory();
        CreateSortKeyGetterFactory();
        CreateGeneratedNameBuilder();
        CreateHashAggregationTypeChecker();
    }
}
}
