// AEStatementBuilderBase: the base of the builders that make whole
// statements; they hold the data engine that prepares the statement and start
// without a query scope.
#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtDataSource;

    class AEStatementBuilderBase : public AEBuilderBaseT<AEStatement, Support::AutoPtr<AEStatement>>
    {
    public:
        /// "InvalidArgument" for a null data engine.
        explicit AEStatementBuilderBase(DSIExtDataSource* in_dataEngine);

        DSIExtDataSource* GetDataEngine() const { return m_dataEngine; }

    private:
        DSIExtDataSource* m_dataEngine;
    };
}
}
