// Descriptor and AppDescriptor: the objects behind ODBC descriptor handles,
// as the entry layer and the driver's maps see them.  Implementation
// descriptors derive from Descriptor, application descriptors from
// AppDescriptor.
#pragma once

#include "ODBC/Driver/ObjectWithHandle.h"

namespace Quarn
{
namespace ODBC
{
    class Connection;
    class DiagManager;

    class Descriptor : public ObjectWithHandle
    {
    public:
        /// The connection that owns the descriptor, directly or through its statement.
        virtual Connection* GetParentConnection() = 0;
        virtual DiagManager& GetDiagManager() = 0;
    };

    class AppDescriptor : public Descriptor
    {
    };
}
}
