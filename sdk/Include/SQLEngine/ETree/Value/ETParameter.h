// ETParameter: the value the application bound to a dynamic parameter, read
// from the parameter data that every node of the same parameter shares.
#pragma once

#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/Core/ETParameterData.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETParameter : public ETValueExpr
    {
    public:
        /// The data must be set.
        explicit ETParameter(Support::SharedPtr<ETParameterData> in_data);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_PARAMETER; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// Throws the invalid-argument error whatever the index.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETParameter"); }

        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }

        /// A parameter that takes its default refuses ("RetrieveData").
        bool RetrieveData(ETDataRequest& io_request) override { return m_data->RetrieveData(io_request); }

        const ETParameter* GetAsParameter() const override { return this; }
        ETParameter* GetAsParameter() override { return this; }

        virtual bool IsDefault() const { return m_data->IsDefault(); }

        /// A change of the flag marks the listeners invalid.
        void SetDefault(bool in_isDefault) { m_data->SetDefault(in_isDefault); }

        Support::SqlData* GetOutputData() const { return m_data->GetOutputData(); }

        /// A null listener throws the invalid-argument error.
        void RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener)
        {
            m_data->RegisterCacheInvalidationListener(in_listener);
        }

        ETParameterData* GetData() const { return m_data.Get(); }

    private:
        Support::SharedPtr<ETParameterData> m_data;
    };
}
}
