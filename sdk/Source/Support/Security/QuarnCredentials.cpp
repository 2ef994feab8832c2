// Kerberos credentials and security contexts over MIT GSSAPI.  The handshake
// follows the system's own contract (tokens until the context is
// established, errors as SupportExceptions carrying the status text);
// GSSAPI has no way to run a thread as the authenticated client, so
// impersonation is refused, and principal names are already in the
// user-principal form, so no name translation is needed.
#include "Support/Security/QuarnCredentials.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include <gssapi/gssapi_krb5.h>

#include <cstring>

namespace Quarn
{
namespace Support
{
namespace QuarnCredentialsDetail
{
    constexpr const char* NS = "Quarn::Support";

    // SSPI-style status codes, so that the handshake reads as the contract says.
    constexpr quarn_int32 SEC_E_OK = 0;
    constexpr quarn_int32 SEC_I_CONTINUE_NEEDED = 0x90312;

    quarn_string KerberosNarrow(const quarn_wstring& in_text)
    {
        quarn_string out;
        in_text.GetAsAnsiString(out);
        return out;
    }

    quarn_wstring DisplayName(gss_name_t in_name, OM_uint32& out_major, OM_uint32& out_minor)
    {
        gss_buffer_desc text = GSS_C_EMPTY_BUFFER;
        out_major = gss_display_name(&out_minor, in_name, &text, nullptr);
        quarn_wstring result;
        if (!GSS_ERROR(out_major))
        {
            result = quarn_wstring(quarn_string(static_cast<const char*>(text.value), text.length));
        }
        OM_uint32 ignored;
        gss_release_buffer(&ignored, &text);
        return result;
    }

    gss_name_t ImportName(const quarn_string& in_name, gss_OID in_type, OM_uint32& out_major, OM_uint32& out_minor)
    {
        gss_buffer_desc text;
        text.value = const_cast<char*>(in_name.data());
        text.length = in_name.size();
        gss_name_t name = GSS_C_NO_NAME;
        out_major = gss_import_name(&out_minor, &text, in_type, &name);
        return name;
    }

    // "service@host" names a host-based service; anything else ("service/host@REALM",
    // "user@REALM") is a Kerberos principal.
    gss_OID TargetNameType(const quarn_string& in_target)
    {
        const bool hasSlash = quarn_string::npos != in_target.find('/');
        const bool hasAt = quarn_string::npos != in_target.find('@');
        return (hasAt && !hasSlash) ? GSS_C_NT_HOSTBASED_SERVICE : GSS_KRB5_NT_PRINCIPAL_NAME;
    }

    SecurityToken TakeToken(gss_buffer_desc& io_buffer)
    {
        SecurityToken out;
        if (io_buffer.length)
        {
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(io_buffer.value);
            out.assign(bytes, bytes + io_buffer.length);
        }
        OM_uint32 minor;
        gss_release_buffer(&minor, &io_buffer);
        return out;
    }
}

// Logs and traces the failure at error level, then throws the Support error
// with the status text (or principal) as its parameter.
#define QUARN_SECURITY_FAIL(log, cls, fn, error, format, parameter)                                          \
    do                                                                                                       \
    {                                                                                                        \
        const quarn_wstring quarn_param_(parameter);                                                        \
        QUARN_LOG_ERROR((log), QuarnCredentialsDetail::NS, (cls), (fn), format,                               \
                        QuarnCredentialsDetail::KerberosNarrow(quarn_param_).c_str());                               \
        QUARN_THROW(SupportException(SupportError(error), std::vector<quarn_wstring>{quarn_param_}));        \
    } while (0)

    quarn_wstring GetSecurityStatusText(quarn_int32 in_status)
    {
        return quarn_wstring(u"Status Code: ") +
               NumberConverter::ConvertUInt32ToWString(static_cast<quarn_uint32>(in_status));
    }

    quarn_wstring GetSecurityStatusText(OM_uint32 in_major, OM_uint32 in_minor)
    {
        quarn_string text;
        const struct
        {
            OM_uint32 code;
            int type;
        } parts[] = {{in_major, GSS_C_GSS_CODE}, {in_minor, GSS_C_MECH_CODE}};
        for (const auto& part : parts)
        {
            if (GSS_C_MECH_CODE == part.type && 0 == part.code)
            {
                continue;
            }
            OM_uint32 context = 0;
            do
            {
                OM_uint32 minor;
                gss_buffer_desc message = GSS_C_EMPTY_BUFFER;
                if (GSS_ERROR(gss_display_status(&minor, part.code, part.type, GSS_C_NO_OID, &context, &message)))
                {
                    break;
                }
                if (!text.empty())
                {
                    text += ": ";
                }
                text.append(static_cast<const char*>(message.value), message.length);
                gss_release_buffer(&minor, &message);
            } while (0 != context);
        }
        if (text.empty())
        {
            return GetSecurityStatusText(static_cast<quarn_int32>(in_major));
        }
        return quarn_wstring(text);
    }

    // ---- QuarnLocalCredentials ----

    void CredHandleRelease::operator()(CredHandle* in_handle) const
    {
        if (in_handle)
        {
            OM_uint32 minor;
            if (GSS_C_NO_CREDENTIAL != in_handle->m_credential)
            {
                gss_release_cred(&minor, &in_handle->m_credential);
            }
            delete in_handle;
        }
    }

    void CtxtHandleRelease::operator()(CtxtHandle* in_handle) const
    {
        if (in_handle)
        {
            OM_uint32 minor;
            if (GSS_C_NO_CONTEXT != in_handle->m_context)
            {
                gss_delete_sec_context(&minor, &in_handle->m_context, GSS_C_NO_BUFFER);
            }
            delete in_handle;
        }
    }

    QuarnLocalCredentials::QuarnLocalCredentials(ILogger* in_log, bool in_isInbound) :
        ICredentials(in_log),
        m_isInbound(in_isInbound),
        m_defaultCredentialHandle(nullptr)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnLocalCredentials", "QuarnLocalCredentials");
    }

    QuarnLocalCredentials::~QuarnLocalCredentials() = default;

    CredHandle* QuarnLocalCredentials::DelayAcquireCredentials(const quarn_wstring& in_userPrincipalName)
    {
        using namespace QuarnCredentialsDetail;
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, NS, "QuarnLocalCredentials", "DelayAcquireCredentials");
        const bool hasPrincipal = !in_userPrincipalName.IsNull() && 0 != in_userPrincipalName.GetLength();
        quarn_string principal;
        if (hasPrincipal)
        {
            in_userPrincipalName.GetAsAnsiStringInAppEncoding(principal);
        }
        OM_uint32 major = GSS_S_COMPLETE;
        OM_uint32 minor = 0;
        gss_name_t name = GSS_C_NO_NAME;
        if (hasPrincipal)
        {
            name = ImportName(principal, GSS_KRB5_NT_PRINCIPAL_NAME, major, minor);
        }
        CredHandleOwner handle(new CredHandle());
        if (!GSS_ERROR(major))
        {
            gss_OID_set_desc mechs = {1, const_cast<gss_OID>(gss_mech_krb5)};
            major = gss_acquire_cred(&minor, name, GSS_C_INDEFINITE, &mechs,
                                     m_isInbound ? GSS_C_ACCEPT : GSS_C_INITIATE, &handle->m_credential,
                                     nullptr, nullptr);
        }
        if (GSS_C_NO_NAME != name)
        {
            OM_uint32 ignored;
            gss_release_name(&ignored, &name);
        }
        if (GSS_ERROR(major))
        {
            QUARN_SECURITY_FAIL(m_log, "QuarnLocalCredentials", "DelayAcquireCredentials",
                                QU_ERR_IS_ACQUIRE_CRED_FAILED, "Failed to acquire credentials: %s",
                                GetSecurityStatusText(major, minor));
        }
        const quarn_wstring reported = GetName(handle.get());
        if (hasPrincipal && 0 != reported.CaseInsensitiveCompare(in_userPrincipalName))
        {
            QUARN_SECURITY_FAIL(m_log, "QuarnLocalCredentials", "DelayAcquireCredentials",
                                QU_ERR_IS_ACQUIRE_CRED_FAILED, "Failed to acquire credentials: %s",
                                in_userPrincipalName);
        }
        QUARN_LOG_INFO(m_log, NS, "QuarnLocalCredentials", "DelayAcquireCredentials",
                       "Successfully acquired credentials for current user.");
        CredHandle* const acquired = handle.get();
        if (!hasPrincipal)
        {
            auto found = m_credentials.find(reported);
            if (found != m_credentials.end())
            {
                // The new handle goes; the one held for the name stays.
                m_defaultCredentialHandle = found->second.get();
                return found->second.get();
            }
            m_credentials[reported] = std::move(handle);
            m_defaultCredentialHandle = acquired;
            return acquired;
        }
        auto found = m_credentials.find(in_userPrincipalName);
        if (found != m_credentials.end())
        {
            // Only reached when the name was reported under another spelling.
            if (found->second.get() == m_defaultCredentialHandle)
            {
                m_defaultCredentialHandle = acquired;
            }
            found->second = std::move(handle);
        }
        else
        {
            m_credentials[in_userPrincipalName] = std::move(handle);
        }
        return acquired;
    }

    CredHandle* QuarnLocalCredentials::GetCredentialHandle()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnLocalCredentials", "GetCredentialHandle");
        if (!m_defaultCredentialHandle)
        {
            DelayAcquireCredentials(quarn_wstring());
        }
        QUARN_ASSERT(m_defaultCredentialHandle);
        return m_defaultCredentialHandle;
    }

    CredHandle* QuarnLocalCredentials::GetCredentialHandle(const quarn_wstring& in_userPrincipalName)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnLocalCredentials", "GetCredentialHandle");
        auto found = m_credentials.find(in_userPrincipalName);
        CredHandle* credHandle =
            (found != m_credentials.end()) ? found->second.get() : DelayAcquireCredentials(in_userPrincipalName);
        QUARN_ASSERT(credHandle);
        return credHandle;
    }

    quarn_wstring QuarnLocalCredentials::GetName(CredHandle* in_handle)
    {
        using namespace QuarnCredentialsDetail;
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, NS, "QuarnLocalCredentials", "GetName");
        OM_uint32 minor = 0;
        gss_name_t name = GSS_C_NO_NAME;
        OM_uint32 major = gss_inquire_cred(&minor, in_handle->m_credential, &name, nullptr, nullptr, nullptr);
        quarn_wstring result;
        if (!GSS_ERROR(major) && GSS_C_NO_NAME != name)
        {
            result = DisplayName(name, major, minor);
        }
        else if (!GSS_ERROR(major))
        {
            // Acceptor credentials over the whole key table carry no single name.
            result = quarn_wstring(u"");
        }
        if (GSS_C_NO_NAME != name)
        {
            OM_uint32 ignored;
            gss_release_name(&ignored, &name);
        }
        if (GSS_ERROR(major))
        {
            QUARN_SECURITY_FAIL(m_log, "QuarnLocalCredentials", "GetName", QU_ERR_FAILED_GET_USERNAME,
                                "Failed to get name: %s", GetSecurityStatusText(major, minor));
        }
        QUARN_LOG_INFO(m_log, NS, "QuarnLocalCredentials", "GetName",
                       "Successfully queried credentials to get username: %s", KerberosNarrow(result).c_str());
        return result;
    }

    quarn_wstring QuarnLocalCredentials::GetName()
    {
        return GetName(GetCredentialHandle());
    }

    AutoPtr<ISecurityContext> QuarnLocalCredentials::GetSecurityContext(
        const quarn_wstring& in_userPrincipalName, const quarn_wstring& in_targetName)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnLocalCredentials", "GetSecurityContext");
        return AutoPtr<ISecurityContext>(
            new QuarnSecurityContext(m_log, GetCredentialHandle(in_userPrincipalName), in_targetName));
    }

    AutoPtr<ISecurityContext> QuarnLocalCredentials::GetSecurityContext(const quarn_wstring& in_targetName)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnLocalCredentials", "GetSecurityContext");
        return AutoPtr<ISecurityContext>(new QuarnSecurityContext(m_log, GetCredentialHandle(), in_targetName));
    }

    quarn_int32 QuarnLocalCredentials::ExecuteAs(ImpersonatedTask& in_task)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnLocalCredentials", "ExecuteAs");
        return in_task.Run();
    }

    // ---- QuarnAuthenticatedCredentials ----

    QuarnAuthenticatedCredentials::QuarnAuthenticatedCredentials(ILogger* in_log, CtxtHandleOwner in_context) :
        ICredentials(in_log),
        m_context(std::move(in_context))
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnAuthenticatedCredentials",
                                    "QuarnAuthenticatedCredentials");
    }

    QuarnAuthenticatedCredentials::~QuarnAuthenticatedCredentials() = default;

    quarn_wstring QuarnAuthenticatedCredentials::GetName()
    {
        using namespace QuarnCredentialsDetail;
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, NS, "QuarnAuthenticatedCredentials", "GetName");
        OM_uint32 minor = 0;
        gss_name_t name = GSS_C_NO_NAME;
        OM_uint32 major = gss_inquire_context(&minor, m_context->m_context, &name, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr);
        quarn_wstring result;
        if (!GSS_ERROR(major))
        {
            result = DisplayName(name, major, minor);
        }
        if (GSS_C_NO_NAME != name)
        {
            OM_uint32 ignored;
            gss_release_name(&ignored, &name);
        }
        if (GSS_ERROR(major))
        {
            QUARN_SECURITY_FAIL(m_log, "QuarnAuthenticatedCredentials", "GetName", QU_ERR_FAILED_GET_USERNAME,
                                "Failed to query context for name: %s", GetSecurityStatusText(major, minor));
        }
        QUARN_LOG_INFO(m_log, NS, "QuarnAuthenticatedCredentials", "GetName",
                       "Successfully queried credentials to get username: %s", KerberosNarrow(result).c_str());
        return result;
    }

    quarn_int32 QuarnAuthenticatedCredentials::ExecuteAs(ImpersonatedTask&)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnAuthenticatedCredentials", "ExecuteAs");
        QUARN_SECURITY_FAIL(m_log, "QuarnAuthenticatedCredentials", "ExecuteAs", QU_ERR_IS_IMPERSONATION_FAILED,
                            "Credential impersonation failed: %s",
                            quarn_wstring(u"impersonation of a GSSAPI client is not supported"));
    }

    CredHandle* QuarnAuthenticatedCredentials::GetCredentialHandle(const quarn_wstring&)
    {
        QUARN_THROW_INVALID_OPERATION("QuarnAuthenticatedCredentials::GetCredentialHandle");
    }

    CredHandle* QuarnAuthenticatedCredentials::GetCredentialHandle()
    {
        QUARN_THROW_INVALID_OPERATION("QuarnAuthenticatedCredentials::GetCredentialHandle");
    }

    AutoPtr<ISecurityContext> QuarnAuthenticatedCredentials::GetSecurityContext(const quarn_wstring&,
                                                                                const quarn_wstring&)
    {
        QUARN_THROW_INVALID_OPERATION("QuarnAuthenticatedCredentials::GetSecurityContext");
    }

    AutoPtr<ISecurityContext> QuarnAuthenticatedCredentials::GetSecurityContext(const quarn_wstring&)
    {
        QUARN_THROW_INVALID_OPERATION("QuarnAuthenticatedCredentials::GetSecurityContext");
    }

    // ---- QuarnCredentialFactory ----

    QuarnCredentialFactory::QuarnCredentialFactory(ILogger* in_log) :
        m_log(in_log),
        m_serverCredentials(),
        m_context()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnCredentialFactory",
                                    "QuarnCredentialFactory");
    }

    QuarnCredentialFactory::~QuarnCredentialFactory() = default;

    AutoPtr<ICredentials> QuarnCredentialFactory::GetLocalCredentials()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnCredentialFactory", "GetLocalCredentials");
        return AutoPtr<ICredentials>(new QuarnLocalCredentials(m_log, false));
    }

    AutoPtr<ICredentials> QuarnCredentialFactory::GetAuthenticatedCredentials(
        SecurityToken in_clientToken, SecurityToken& out_serverToken)
    {
        using namespace QuarnCredentialsDetail;
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, NS, "QuarnCredentialFactory", "GetAuthenticatedCredentials");
        if (!m_serverCredentials)
        {
            m_serverCredentials = MakeAutoPtr<QuarnLocalCredentials>(m_log, true);
        }
        if (!m_context)
        {
            m_context.reset(new CtxtHandle());
        }
        QUARN_LOG_DEBUG(m_log, NS, "QuarnCredentialFactory", "GetAuthenticatedCredentials",
                        "The size of received security token from client is : %llu bytes",
                        static_cast<unsigned long long>(in_clientToken.size()));
        CredHandle* serverHandle = m_serverCredentials->GetCredentialHandle();
        gss_buffer_desc input;
        input.length = in_clientToken.size();
        input.value = in_clientToken.data();
        gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
        OM_uint32 minor = 0;
        const OM_uint32 major = gss_accept_sec_context(&minor, &m_context->m_context, serverHandle->m_credential,
                                                       &input, GSS_C_NO_CHANNEL_BINDINGS, nullptr, nullptr,
                                                       &output, nullptr, nullptr, nullptr);
        if (GSS_ERROR(major))
        {
            OM_uint32 ignored;
            gss_release_buffer(&ignored, &output);
            // A failed first leg leaves no context worth continuing.
            QUARN_SECURITY_FAIL(m_log, "QuarnCredentialFactory", "GetAuthenticatedCredentials", QU_ERR_IS_AUTH_FAILED,
                                "Failed accepting security token: %s", GetSecurityStatusText(major, minor));
        }
        const quarn_int32 status = (major & GSS_S_CONTINUE_NEEDED) ? SEC_I_CONTINUE_NEEDED : SEC_E_OK;
        if (SEC_I_CONTINUE_NEEDED != status)
        {
            QUARN_LOG_INFO(m_log, NS, "QuarnCredentialFactory", "GetAuthenticatedCredentials",
                           "Security context has been established.");
        }
        out_serverToken = TakeToken(output);
        if (!out_serverToken.empty())
        {
            QUARN_LOG_DEBUG(m_log, NS, "QuarnCredentialFactory", "GetAuthenticatedCredentials",
                            "The generated security token to be sent is %llu bytes.",
                            static_cast<unsigned long long>(out_serverToken.size()));
        }
        if (SEC_I_CONTINUE_NEEDED == status)
        {
            return AutoPtr<ICredentials>();
        }
        return AutoPtr<ICredentials>(new QuarnAuthenticatedCredentials(m_log, std::move(m_context)));
    }

    // ---- QuarnSecurityContext ----

    QuarnSecurityContext::QuarnSecurityContext(
        ILogger* in_log, CredHandle* in_credentialHandle, const quarn_wstring& in_targetName) :
        m_log(in_log),
        m_credentialHandle(in_credentialHandle),
        m_targetName(in_targetName),
        m_context(),
        m_requestMutualAuthentication(false),
        m_requestDelegation(false),
        m_lastRequestFlags(0)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnSecurityContext", "QuarnSecurityContext");
    }

    QuarnSecurityContext::~QuarnSecurityContext() = default;

    SecurityToken QuarnSecurityContext::GetToken()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnSecurityContext", "GetToken");
        return UpdateToken(SecurityToken());
    }

    SecurityToken QuarnSecurityContext::UpdateToken(SecurityToken in_token)
    {
        using namespace QuarnCredentialsDetail;
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, NS, "QuarnSecurityContext", "UpdateToken");
        gss_buffer_desc input;
        input.length = in_token.size();
        input.value = in_token.data();
        if (in_token.empty())
        {
            // A new handshake: forget any context of an earlier one.
            m_context.reset(new CtxtHandle());
        }
        else if (!m_context)
        {
            m_context.reset(new CtxtHandle());
        }
        const quarn_string target = KerberosNarrow(m_targetName);
        OM_uint32 major = GSS_S_COMPLETE;
        OM_uint32 minor = 0;
        gss_name_t targetName = ImportName(target, TargetNameType(target), major, minor);
        gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
        if (!GSS_ERROR(major))
        {
            m_lastRequestFlags = (m_requestDelegation ? GSS_C_DELEG_FLAG : 0) |
                                 (m_requestMutualAuthentication ? GSS_C_MUTUAL_FLAG : 0);
            major = gss_init_sec_context(&minor, m_credentialHandle->m_credential, &m_context->m_context, targetName,
                                         const_cast<gss_OID>(gss_mech_krb5), m_lastRequestFlags, GSS_C_INDEFINITE,
                                         GSS_C_NO_CHANNEL_BINDINGS, in_token.empty() ? GSS_C_NO_BUFFER : &input,
                                         nullptr, &output, nullptr, nullptr);
        }
        if (GSS_C_NO_NAME != targetName)
        {
            OM_uint32 ignored;
            gss_release_name(&ignored, &targetName);
        }
        if (GSS_ERROR(major))
        {
            OM_uint32 ignored;
            gss_release_buffer(&ignored, &output);
            QUARN_SECURITY_FAIL(m_log, "QuarnSecurityContext", "UpdateToken", QU_ERR_IS_AUTH_FAILED,
                                "Failed accepting security token: %s", GetSecurityStatusText(major, minor));
        }
        SecurityToken out = TakeToken(output);
        if (out.empty())
        {
            QUARN_LOG_INFO(m_log, NS, "QuarnSecurityContext", "UpdateToken", "Security context has been established.");
        }
        else
        {
            QUARN_LOG_DEBUG(m_log, NS, "QuarnSecurityContext", "UpdateToken", "Output token size: %llu",
                            static_cast<unsigned long long>(out.size()));
        }
        return out;
    }

    void QuarnSecurityContext::SetRequestMutualAuthentication(bool in_request)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnSecurityContext",
                                    "SetRequestMutualAuthentication");
        if (m_context)
        {
            QUARN_THROW(SupportException(SupportError(QU_ERR_SEC_CONTEXT_IN_PROGRESS)));
        }
        m_requestMutualAuthentication = in_request;
    }

    bool QuarnSecurityContext::GetRequestMutualAuthentication()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnSecurityContext",
                                    "GetRequestMutualAuthentication");
        return m_requestMutualAuthentication;
    }

    void QuarnSecurityContext::SetRequestDelegation(bool in_request)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnSecurityContext", "SetRequestDelegation");
        if (m_context)
        {
            QUARN_THROW(SupportException(SupportError(QU_ERR_SEC_CONTEXT_IN_PROGRESS)));
        }
        m_requestDelegation = in_request;
    }

    bool QuarnSecurityContext::GetRequestDelegation()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, QuarnCredentialsDetail::NS, "QuarnSecurityContext", "GetRequestDelegation");
        return m_requestDelegation;
    }
}
}
