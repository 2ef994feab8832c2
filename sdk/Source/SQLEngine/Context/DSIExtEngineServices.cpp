// DSIExtEngineServices: the creators run in the order the engine relies on.
#include "SQLEngine/Context/DSIExtEngineServices.h"

namespace Quarn
{
namespace SQLEngine
{
    // DSIExtCellComparatorFactory::CreateCellComparator is defined beside the
    // cell comparators (ETKeySet.cpp): an owning pointer of one needs its
    // whole type, which this stage does not see.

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
