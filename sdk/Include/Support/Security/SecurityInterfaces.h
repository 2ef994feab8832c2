// Interfaces of integrated (Kerberos) authentication: a credential factory
// for the server side, credentials (local or of an authenticated client) and
// the client side's security context.  The handles wrap GSSAPI objects.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <gssapi/gssapi.h>

#include <vector>

namespace Quarn
{
namespace Support
{
    /// A credential handle; each lives in its own heap block owned by one object.
    struct CredHandle
    {
        gss_cred_id_t m_credential = GSS_C_NO_CREDENTIAL;
    };

    /// A security-context handle; owned like CredHandle.
    struct CtxtHandle
    {
        gss_ctx_id_t m_context = GSS_C_NO_CONTEXT;
    };

    /// A token of the handshake, passed and returned by value.
    typedef std::vector<quarn_uint8> SecurityToken;

    /// Work to run as a client (ExecuteAs).
    class ImpersonatedTask
    {
    public:
        virtual ~ImpersonatedTask() {}
        virtual quarn_int32 Run() = 0;
    };

    class ISecurityContext
    {
    public:
        virtual ~ISecurityContext() {}
        /// The first leg of the handshake.
        virtual SecurityToken GetToken() = 0;
        /// The next leg, given the server's token; empty when established.
        virtual SecurityToken UpdateToken(SecurityToken in_token) = 0;
        virtual void SetRequestMutualAuthentication(bool in_request) = 0;
        virtual bool GetRequestMutualAuthentication() = 0;
        virtual void SetRequestDelegation(bool in_request) = 0;
        virtual bool GetRequestDelegation() = 0;
    };

    class ICredentials
    {
    public:
        explicit ICredentials(ILogger* in_log) : m_log(in_log) {}
        virtual ~ICredentials() {}

        virtual AutoPtr<ISecurityContext> GetSecurityContext(
            const quarn_wstring& in_userPrincipalName, const quarn_wstring& in_targetName) = 0;
        virtual AutoPtr<ISecurityContext> GetSecurityContext(const quarn_wstring& in_targetName) = 0;
        virtual quarn_wstring GetName() = 0;
        virtual quarn_int32 ExecuteAs(ImpersonatedTask& in_task) = 0;
        virtual CredHandle* GetCredentialHandle(const quarn_wstring& in_userPrincipalName) = 0;
        virtual CredHandle* GetCredentialHandle() = 0;

    protected:
        ILogger* m_log;
    };

    class ICredentialFactory
    {
    public:
        virtual ~ICredentialFactory() {}
        virtual AutoPtr<ICredentials> GetLocalCredentials() = 0;
        /// Null while the handshake goes on (send out_serverToken, call again).
        virtual AutoPtr<ICredentials> GetAuthenticatedCredentials(
            SecurityToken in_clientToken, SecurityToken& out_serverToken) = 0;
    };
}
}
