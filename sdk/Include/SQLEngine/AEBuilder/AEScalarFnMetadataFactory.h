// AEScalarFnMetadataFactory: what a call of a built-in scalar function
// returns and in which types it takes its arguments, decided from the
// function id and the argument expressions before anything runs.
#pragma once

#include "SQLEngine/AETree/AESqlTypeMetadataList.h"
#include "SQLEngine/Core/QRUtils.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}

namespace SQLEngine
{
    class AEValueList;
    class DSIExtDataEngineContext;

    class AEScalarFnMetadataFactory
    {
    public:
        AEScalarFnMetadataFactory() = delete;

        /// Fills the three outputs, which must come in empty. The column
        /// description may stay empty.
        static void MakeNewMetadata(DSIExtDataEngineContext* in_context,
                                    const quarn_wstring& in_fnName,
                                    QRScalarFnId in_fnId,
                                    AEValueList* in_arguments,
                                    Support::AutoPtr<Support::SqlTypeMetadata>& out_scalarMetadata,
                                    Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                                    AESqlTypeMetadataList& out_argsMetadata);

        /// Checks literal arguments against the function's domain.
        static void ValidateMetadata(DSIExtDataEngineContext* in_context,
                                     const quarn_wstring& in_fnName,
                                     QRScalarFnId in_fnId,
                                     AEValueList* in_arguments);
    };
}
}
