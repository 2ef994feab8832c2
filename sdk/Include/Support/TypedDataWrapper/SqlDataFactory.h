// SqlDataFactory: makes the SqlData that fits a type description. One
// process-wide instance (SingletonWrapperT); a derived factory takes over
// custom type codes through CreateNewCustomSqlData.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace Support
{
    class SqlDataFactory
    {
    public:
        virtual ~SqlDataFactory();

        /// A fixed-size value with its initial value, or an owned or attached
        /// byte value by the description's buffer ownership. The no-type and
        /// custom ids throw "SQLTDWTypeNotSupported".
        AutoPtr<SqlData> CreateNewSqlData(SqlTypeMetadata* in_metadata);

    protected:
        /// Null here: the standard types are made by CreateNewSqlData itself.
        virtual SqlData* CreateNewCustomSqlData(SqlTypeMetadata* in_metadata);
    };
}
}
