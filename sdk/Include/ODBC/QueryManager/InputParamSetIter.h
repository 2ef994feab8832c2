// InputParamSetIter: walks the parameter sets the data store executes (the
// application's rows that are not ignored) and, on each, converts every input
// and input/output parameter's application value into the SQL value of its
// source.  A value supplied at execution time is read back from the
// pre-converted store when the parameter has a context there, and is marked
// pushed otherwise, for the data store to take from the pushed data.
#pragma once

#include "DSI/Core/IParameterSet.h"
#include "ODBC/QueryManager/ParamValueConverter.h"
#include "ODBC/QueryManager/ParameterSet.h"
#include "ODBC/QueryManager/ParameterSets.h"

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
    class ImplParamDescriptor;
    class PreConvertedPushedParameterData;

    class InputParamSetIter final : public DSI::IParameterSetIter
    {
    public:
        /// in_converter is taken over (with the converters it has cached);
        /// in_preConverted may be null.  The descriptors must stay locked by
        /// the caller while the iterator is used.
        InputParamSetIter(DSI::IConnection* in_connection, AppDescriptor& in_apd, ImplParamDescriptor& in_ipd,
                          quarn_uint16 in_count, ParameterSets& in_sets, ParamValueConverter&& in_converter,
                          PreConvertedPushedParameterData* in_preConverted);
        ~InputParamSetIter() override;

        bool Next() override;
        DSI::IParameterSet* GetCurrentParameterSet() override { return &m_set; }
        quarn_uint32 GetCurrentParameterSetNumber() override { return m_set.GetCurrentSetNumber(); }
        quarn_uint32 GetParameterSetCount() override { return m_sets.GetNumParameterSets(); }
        bool IsEmpty() override { return m_set.IsEmpty(); }

        InputParameterSet& GetInputParameterSet() { return m_set; }

    private:
        /// The 1-based application row.
        void PullInput(quarn_uint32 in_row);
        void ConvertOne(ExecuteParamSource& in_source, AppDescriptorRecord& in_record, quarn_uint16 in_parameter);
        /// After a failure at source in_failed in the 1-based row: the row's
        /// pre-converted values of that source and the later ones are passed over.
        void SkipPreConverted(size_t in_failed, quarn_uint32 in_row);

        DSI::IConnection* m_connection;
        AppDescriptor& m_apd;
        InputParameterSet m_set;
        ParameterSets& m_sets;
        ParameterSets::Iterator m_iterator;
        PreConvertedPushedParameterData* m_preConverted;
        ParamValueConverter m_converter;
        quarn_uint16 m_count;
    };
}
}
