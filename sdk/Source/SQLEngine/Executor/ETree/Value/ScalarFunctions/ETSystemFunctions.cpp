// The system functions DATABASE, USER, IFNULL and NULL.
#include "DSI/Core/DSIConnProperties.h"
#include "ETScalarFnMakers.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "Support/AttributeData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using Support::AutoPtr;

    /// DATABASE() and USER(): a connection property read once, when the node is built.
    class ETConnectionTextFn : public ETNullaryFn
    {
    public:
        // The property is looked up here and its text is held in m_value, so a change to the
        // connection after construction does not show in the result. The name is kept as a bare
        // pointer and must outlive the node; the callers in ETMakeSystemScalarFn pass string
        // literals, which do.
        ETConnectionTextFn(DSIExtDataEngineContext* in_context, quarn_int32 in_key, const char16_t* in_name) :
            m_name(in_name)
        {
            QUARN_ASSERT(in_context);
            const Support::AttributeData* value = in_context->GetConnectionProperty(in_key);
            // With no property found, m_value stays as default constructed, and RetrieveData hands
            // it on in that state.
            if (nullptr != value)
            {
                m_value = value->GetWStringValue();
            }
        }
        quarn_wstring GetLogString() const override { return quarn_wstring(m_name); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // A connection that does not know the property answers NULL.
            return io_request.SatisfyWith(&m_value);
        }

    private:
        const char16_t* m_name;
        quarn_wstring m_value;
    };

    class ETNullFn : public ETNullaryFn
    {
    public:
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETNullFn"); }
        bool RetrieveData(ETDataRequest& io_request) override { return ETSetNullResult(io_request); }
    };

    /// IFNULL(e1, e2): e1 unless it is NULL. The chosen argument fills the
    /// caller's request itself, so a long value comes in pieces through it.
    class ETIfNullFn : public ETBinaryFnT<unsigned char, unsigned char>
    {
    public:
        using ETBinaryFnT::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETIfNullFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // Pull(0) evaluates the first argument only to test it, and true means NULL.
            // IFNULL(NULL, 5) therefore goes to child 1, while IFNULL(3, 5) asks child 0 again,
            // this time with the caller's request.
            if (Pull(0))
            {
                return m_arguments->GetChild(1)->RetrieveData(io_request);
            }
            return m_arguments->GetChild(0)->RetrieveData(io_request);
        }
    };
}

    AutoPtr<ETValueExpr> ETMakeSystemScalarFn(ETScalarFnChoice& io_choice)
    {
        // Builds the node for the chosen function, and the caller owns it. DATABASE and USER share
        // one class and differ only in property key and log name.
        switch (io_choice.m_id)
        {
            case QR_FN_DATABASE:
                return AutoPtr<ETValueExpr>(new ETConnectionTextFn(io_choice.m_context->GetDataEngineContext(),
                                                                   DSI::DSI_CONN_CURRENT_CATALOG, u"ETDatabaseFn"));
            case QR_FN_USER:
                return AutoPtr<ETValueExpr>(new ETConnectionTextFn(io_choice.m_context->GetDataEngineContext(),
                                                                   DSI::DSI_CONN_USER_NAME, u"ETUserFn"));
            case QR_FN_NULL:
                return AutoPtr<ETValueExpr>(new ETNullFn());
            case QR_FN_IFNULL:
                // The argument list is moved out of io_choice, so it must not be used there
                // afterwards.
                return AutoPtr<ETValueExpr>(new ETIfNullFn(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
            default:
                // An id not handled here gives an empty pointer rather than an error, so the
                // caller has to test for it.
                return AutoPtr<ETValueExpr>();
        }
    }
}
}
