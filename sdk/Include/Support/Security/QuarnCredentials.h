// Kerberos credentials and security contexts over GSSAPI: the server accepts
// a client's tokens through QuarnCredentialFactory, a client produces its
// tokens through QuarnSecurityContext made from QuarnLocalCredentials.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/CaseInsensitiveComparator.h"
#include "Support/Security/SecurityInterfaces.h"

#include <map>
#include <memory>

namespace Quarn
{
namespace Support
{
    /// "Status Code: " and the status as unsigned decimal: there is no system
    /// message table for these codes here.
    quarn_wstring GetSecurityStatusText(quarn_int32 in_status);

    /// GSSAPI's own texts of a major and minor status.
    quarn_wstring GetSecurityStatusText(OM_uint32 in_major, OM_uint32 in_minor);

    /// Release the GSSAPI state a handle holds, then the handle.
    struct CredHandleRelease
    {
        void operator()(CredHandle* in_handle) const;
    };
    struct CtxtHandleRelease
    {
        void operator()(CtxtHandle* in_handle) const;
    };
    typedef std::unique_ptr<CredHandle, CredHandleRelease> CredHandleOwner;
    typedef std::unique_ptr<CtxtHandle, CtxtHandleRelease> CtxtHandleOwner;

    class QuarnLocalCredentials : public ICredentials
    {
    public:
        QuarnLocalCredentials(ILogger* in_log, bool in_isInbound);
        ~QuarnLocalCredentials() override;

        QuarnLocalCredentials(const QuarnLocalCredentials&) = delete;
        QuarnLocalCredentials& operator=(const QuarnLocalCredentials&) = delete;

        AutoPtr<ISecurityContext> GetSecurityContext(
            const quarn_wstring& in_userPrincipalName, const quarn_wstring& in_targetName) override;
        AutoPtr<ISecurityContext> GetSecurityContext(const quarn_wstring& in_targetName) override;
        quarn_wstring GetName() override;
        quarn_int32 ExecuteAs(ImpersonatedTask& in_task) override;
        CredHandle* GetCredentialHandle(const quarn_wstring& in_userPrincipalName) override;
        CredHandle* GetCredentialHandle() override;
        virtual quarn_wstring GetName(CredHandle* in_handle);

        /// Acquires credentials; a null principal means the current user.
        CredHandle* DelayAcquireCredentials(const quarn_wstring& in_userPrincipalName);

    private:
        bool m_isInbound;
        // Borrowed: one of the handles of m_credentials.
        CredHandle* m_defaultCredentialHandle;
        std::map<quarn_wstring, CredHandleOwner, CaseInsensitiveComparator> m_credentials;
    };

    class QuarnAuthenticatedCredentials : public ICredentials
    {
    public:
        QuarnAuthenticatedCredentials(ILogger* in_log, CtxtHandleOwner in_context);
        ~QuarnAuthenticatedCredentials() override;

        QuarnAuthenticatedCredentials(const QuarnAuthenticatedCredentials&) = delete;
        QuarnAuthenticatedCredentials& operator=(const QuarnAuthenticatedCredentials&) = delete;

        AutoPtr<ISecurityContext> GetSecurityContext(
            const quarn_wstring& in_userPrincipalName, const quarn_wstring& in_targetName) override;
        AutoPtr<ISecurityContext> GetSecurityContext(const quarn_wstring& in_targetName) override;
        quarn_wstring GetName() override;
        /// Refused: GSSAPI cannot run a thread as the client.
        quarn_int32 ExecuteAs(ImpersonatedTask& in_task) override;
        CredHandle* GetCredentialHandle(const quarn_wstring& in_userPrincipalName) override;
        CredHandle* GetCredentialHandle() override;

    private:
        CtxtHandleOwner m_context;
    };

    class QuarnCredentialFactory : public ICredentialFactory
    {
    public:
        explicit QuarnCredentialFactory(ILogger* in_log);
        ~QuarnCredentialFactory() override;

        QuarnCredentialFactory(const QuarnCredentialFactory&) = delete;
        QuarnCredentialFactory& operator=(const QuarnCredentialFactory&) = delete;

        AutoPtr<ICredentials> GetLocalCredentials() override;
        AutoPtr<ICredentials> GetAuthenticatedCredentials(
            SecurityToken in_clientToken, SecurityToken& out_serverToken) override;

        /// Whether a handshake is in progress (a context handle is held).
        bool HasContext() const { return nullptr != m_context; }

    private:
        ILogger* m_log;
        AutoPtr<QuarnLocalCredentials> m_serverCredentials;
        CtxtHandleOwner m_context;
    };

    class QuarnSecurityContext : public ISecurityContext
    {
    public:
        /// The credential handle is borrowed: its credentials outlive the context.
        QuarnSecurityContext(ILogger* in_log, CredHandle* in_credentialHandle, const quarn_wstring& in_targetName);
        ~QuarnSecurityContext() override;

        QuarnSecurityContext(const QuarnSecurityContext&) = delete;
        QuarnSecurityContext& operator=(const QuarnSecurityContext&) = delete;

        SecurityToken GetToken() override;
        SecurityToken UpdateToken(SecurityToken in_token) override;
        void SetRequestMutualAuthentication(bool in_request) override;
        bool GetRequestMutualAuthentication() override;
        void SetRequestDelegation(bool in_request) override;
        bool GetRequestDelegation() override;

        /// The requirement flags of the last context call (delegation 1, mutual 2).
        OM_uint32 GetLastRequestFlags() const { return m_lastRequestFlags; }

    private:
        ILogger* m_log;
        CredHandle* m_credentialHandle;
        quarn_wstring m_targetName;
        CtxtHandleOwner m_context;
        bool m_requestMutualAuthentication;
        bool m_requestDelegation;
        OM_uint32 m_lastRequestFlags;
    };
}
}
