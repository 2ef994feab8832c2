// OutputParamSetIter: walks the same parameter sets as the input iterator
// and, when the data store moves on from a set, delivers the output values
// the data store wrote into the application's buffers: character and binary
// values into character or binary buffers through an output data strategy,
// every other value whole through a per-value converter.  A delivery that
// fails marks its set as failed; the iterator still moves on.
#pragma once

#include <utility>
#include <vector>

#include "DSI/Core/IParameterSet.h"
#include "ODBC/QueryManager/ParameterSet.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}

namespace ODBC
{
    class AppDescriptor;
    class AppDescriptorRecord;
    class DiagManager;
    class FixedWidthOutputConverter;
    class ImplParamDescriptor;
    class ParameterSetStatusSet;
    class VariableWidthCellConverter;

    class OutputParamSetIter final : public DSI::IParameterSetIter
    {
    public:
        /// in_apd (may be null) is attached at once.
        OutputParamSetIter(DSI::IConnection* in_connection, DiagManager* in_diagManager, AppDescriptor* in_apd,
                           ImplParamDescriptor& in_ipd, quarn_uint16 in_count, ParameterSets& in_sets,
                           ParameterSetStatusSet& in_statuses);
        ~OutputParamSetIter() override;

        /// Delivers the pending set's outputs, then moves to the next set.
        bool Next() override;
        DSI::IParameterSet* GetCurrentParameterSet() override { return &m_set; }
        quarn_uint32 GetCurrentParameterSetNumber() override { return m_set.GetCurrentSetNumber(); }
        quarn_uint32 GetParameterSetCount() override { return m_sets.GetNumParameterSets(); }
        bool IsEmpty() override { return m_set.IsEmpty(); }

        /// The APD whose buffers receive the outputs, or null; the converters
        /// made for the previous one are dropped.
        void SetAPD(AppDescriptor* in_apd);

        OutputParameterSet& GetOutputParameterSet() { return m_set; }

    private:
        struct Converter
        {
            Support::AutoPtr<VariableWidthCellConverter> m_variable;
            Support::AutoPtr<FixedWidthOutputConverter> m_fixed;
        };

        void DeliverOutputs();

        DSI::IConnection* m_connection;
        AppDescriptor* m_apd = nullptr;
        OutputParameterSet m_set;
        DiagManager* m_diagManager;
        ParameterSetStatusSet& m_statuses;
        ParameterSets& m_sets;
        ParameterSets::Iterator m_iterator;
        std::vector<Converter> m_converters;
        bool m_pending = false;
        quarn_uint32 m_row = 0;
        std::vector<std::pair<ExecuteParamSource*, AppDescriptorRecord*>> m_deliveries;
    };
}
}
