// DSIExtNativeValueExpr: the data engine's object for a value written in the
// data store's own language; it reports the passed parameters' types.
#pragma once

#include <vector>

#include "SQLEngine/Core/AESqlTypeMetadataList.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtNamedInputParameterValue;
    class ETDataRequest;

    /// The value one run of a native value expression computed.
    class DSIExtNativeValueResult
    {
    public:
        virtual ~DSIExtNativeValueResult() = default;

        /// Fills the request; true when more of the value remains.
        virtual bool RetrieveData(ETDataRequest& io_request) = 0;
    };

    class DSIExtNativeValueExpr : public Support::UnsafeSharedObject
    {
    public:
        /// Fills one type per passed parameter; in_isFirstRequest is true when
        /// the builder asks, false on every refresh before materialization.
        virtual void GetParameterMetadata(AESqlTypeMetadataList& io_metadata, bool in_isFirstRequest) = 0;

        /// Computes the value from one input per passed parameter, in order
        /// (valid during the call only). The default refuses with the
        /// invalid-operation error "Execute".
        virtual Support::AutoPtr<DSIExtNativeValueResult> Execute(
            const std::vector<DSIExtNamedInputParameterValue*>& in_parameters);

        /// Whether the value comes in a type of its own rather than the
        /// expected one; that type goes into out_metadata.
        virtual bool ProvidesMetadata(const Support::SqlTypeMetadata* in_expected,
                                      Support::AutoPtr<Support::SqlTypeMetadata>& out_metadata)
        {
            (void)in_expected;
            (void)out_metadata;
            return false;
        }

    protected:
        ~DSIExtNativeValueExpr() override = default;
    };
}
}
