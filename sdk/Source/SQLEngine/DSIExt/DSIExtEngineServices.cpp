// DSIExtEngineServices: the creators run in the order the engine relies on.
#include "SQLEngine/DSIExt/DSIExtEngineServices.h"

namespace Quarn
{
namespace SQLEngine
{
    void DSIExtEngineServices::Initialize(DSIExtSqlDataEngine* in_dataEngine)
    {
        m_dataEngine = in_dataEngine;
        CreateColumnFactory();
        CreateSortKeyGetterFactory();
        CreateGeneratedNameBuilder();
        CreateHashAggregationTypeChecker();
    }
}
}
