// ETCustomFn: a data engine's scalar function evaluated through its function
// object.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCustomFn.h"

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Takes over the argument list and wraps each argument node in an input parameter value, built
    // from the metadata at the same position. The function object is shared, while the list and
    // the values belong to this node.
    ETCustomFn::ETCustomFn(Support::SharedPtr<DSIExtCustomScalarFn> in_scalarFn, Support::AutoPtr<ETValueList> in_arguments) :
        m_scalarFn(std::move(in_scalarFn)), m_arguments(std::move(in_arguments))
    {
        QUARN_ASSERT(!m_scalarFn.IsNull());
        const std::vector<Support::SqlTypeMetadata*>& inputs = m_scalarFn->GetInputMetadata();
        // The loop below indexes the metadata and the arguments with one counter, so both need the
        // same length. A null list counts as zero arguments and so fits only a function without
        // inputs.
        QUARN_ASSERT(GetChildCount() == inputs.size() && "m_arguments->GetChildCount() == in_scalarFn->GetInputMetadata().size()");
        m_parameters.reserve(inputs.size());
        m_parameterPointers.reserve(inputs.size());
        for (quarn_size_t i = 0; i < inputs.size(); ++i)
        {
            m_parameters.push_back(Support::MakeAutoPtr<DSIExtInputParameterValue>(
                inputs[i], m_arguments->GetChild(i), false, static_cast<quarn_uint32>(i)));
            // Execute takes plain pointers. m_parameters stays the owner, and both vectors keep
            // the order of the arguments.
            m_parameterPointers.push_back(m_parameters.back().Get());
        }
    }

    ETCustomFn::~ETCustomFn()
    {
        // The values borrow the argument nodes: they go first.
        m_parameterPointers.clear();
        m_parameters.clear();
    }

    quarn_size_t ETCustomFn::GetChildCount() const { return m_arguments.IsNull() ? 0 : m_arguments->GetChildCount(); }

    ETNode* ETCustomFn::GetChild(quarn_size_t in_index) const
    {
        if (m_arguments.IsNull())
        {
            // Without a list there is no child to return, so the index is left to the base class.
            return ETScalarFn::GetChild(in_index);
        }
        return m_arguments->GetChild(in_index);
    }

    quarn_wstring ETCustomFn::GetLogString() const
    {
        quarn_wstring name;
        m_scalarFn->GetName(name);
        return quarn_wstring(u"ETCustomFn: ") + name;
    }

    void ETCustomFn::Open()
    {
        if (!m_arguments.IsNull())
        {
            m_arguments->Open();
        }
        m_isOpen = true;
    }

    void ETCustomFn::Close()
    {
        if (!m_arguments.IsNull())
        {
            m_arguments->Close();
        }
        m_isOpen = false;
    }

    void ETCustomFn::Reset()
    {
        if (!m_arguments.IsNull())
        {
            m_arguments->Reset();
        }
    }

    bool ETCustomFn::IsConstant() const
    {
        // With no arguments the loop body does not run and the node counts as constant.
        for (quarn_size_t i = 0; i < GetChildCount(); ++i)
        {
            if (!m_arguments->GetChild(i)->IsConstant())
            {
                return false;
            }
        }
        return true;
    }

    bool ETCustomFn::RetrieveData(ETDataRequest& io_request)
    {
        // The later pieces of a value only read what the first one computed.
        if (0 == io_request.GetOffset())
        {
            // A reader has to ask for offset 0 first on each row: that request evaluates the
            // function, and a later offset alone would read the result of the previous run.
            m_scalarFn->Execute(m_parameterPointers);
        }
        return m_scalarFn->RetrieveData(io_request.GetSqlData(), io_request.GetOffset(), io_request.GetMaxSize());
    }
}
}
