// The TLS options dialog: its controls filled and enabled by the mode, and
// the certificate, key and protected password written back on OK.
#include "Setup/COSSLDialog.h"

#include "GeneralUtils/DSEncryptionUtils.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Product/DSProductHelper.h"
#include "Resources/Dialogs/DSDialogUtils.h"
#include "Setup/COSetupChoices.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using namespace DriverSupport;

    namespace SSLDialogDetail
    {
        // Has to equal the bundle value that COMainDialog stores in AuthMech.
        constexpr quarn_int32 MECHANISM_BUNDLE = 2;
    }

    // Works on the caller's configuration by reference, which therefore has to outlive the dialog.
    COSSLDialog::COSSLDialog(DSForm* in_parent, CODSNConfiguration& in_configuration)
        : DSDialog(in_parent, RESOURCE_ID, 291, 246), m_configuration(in_configuration)
    {
        AddRadioGroup({ID_NO_SSL, ID_ONE_WAY, ID_TWO_WAY, ID_BUNDLE_DEFAULT});
        AddRadioGroup({ID_SCOPE_CURRENT_USER, ID_SCOPE_ALL_USERS});
    }

    // True only when DoOkAction ended the dialog with 1, which is also the only path that writes
    // settings; Cancel ends it with 0 and leaves them as they were.
    bool COSSLDialog::Show(DSForm* in_parent, CODSNConfiguration& in_configuration)
    {
        COSSLDialog dialog(in_parent, in_configuration);
        return 1 == dialog.DoModal();
    }

    void COSSLDialog::OnInitDialog()
    {
        DSForm& form = GetForm();
        form.SetProperty(DS_INPUT_MAP_PROPERTY, &m_configuration);
        CenterWindow(form);
        form.SetCaption(DSProductHelper::LoadStringResource(132));
        SetDlgItemString(form, DS_ID_OK, DSProductHelper::LoadStringResource(9114));
        SetDlgItemString(form, DS_ID_CANCEL, DSProductHelper::LoadStringResource(9115));

        const quarn_wstring& trusted = m_configuration.GetSSLTrustedCertsPath();
        // Without a stored path the box proposes cacerts.pem in the module's directory. The two
        // are joined without a separator, so the directory has to end with one. OK reads the box,
        // so an untouched proposal is stored as a full path.
        SetDlgItemString(form, ID_TRUSTED_CERTS,
                         (0 < trusted.GetLength())
                             ? trusted
                             : (DSProductHelper::GetModuleDirectory() + quarn_wstring(u"cacerts.pem")));
        SetDlgItemString(form, ID_USER_CERT, m_configuration.GetSSLUserCertsPath());
        SetDlgItemString(form, ID_USER_KEY, m_configuration.GetSSLUserKeyPath());
        SetChecked((0 == ParseEncryptionMode(m_configuration.GetEncryptionKeyFileMode())) ? ID_SCOPE_CURRENT_USER
                                                                                          : ID_SCOPE_ALL_USERS,
                   true);

        // The mechanism decides which modes can be picked: with the bundle only its own mode,
        // otherwise only the other three. UpdateControls does not touch the mode buttons, so this
        // choice holds until the dialog closes.
        if (SSLDialogDetail::MECHANISM_BUNDLE == ReadInt32(m_configuration.GetAuthMech(), 0))
        {
            for (quarn_int32 id : {ID_NO_SSL, ID_ONE_WAY, ID_TWO_WAY, ID_IDENTITY_CHECK})
            {
                Enable(id, false);
            }
        }
        else
        {
            Enable(ID_BUNDLE_DEFAULT, false);
        }

        // Indexed by the mode number, so the order has to match the values DoOkAction writes: a
        // stored "2" checks ID_TWO_WAY. ParseSSLMode has to answer 0 to 3.
        static const quarn_int32 s_modes[] = {ID_NO_SSL, ID_ONE_WAY, ID_TWO_WAY, ID_BUNDLE_DEFAULT};
        SetChecked(s_modes[ParseSSLMode(m_configuration.GetSSLMode())], true);
        SetChecked(ID_IDENTITY_CHECK, m_configuration.GetUseSslIdentityCheck() == quarn_wstring(u"1"));
        // The flag lives only in memory. It comes from the main dialog's start or from an earlier
        // OK in this dialog.
        SetChecked(ID_REMEMBER, m_configuration.GetKeyFilePasswordFlag() == quarn_wstring(u"1"));

        // A remembered password that does not unseal shows as an empty box.
        quarn_wstring password = m_configuration.GetSSLUserKeyPWD();
        // Only a value marked "true" is unsealed; without the mark the stored text is shown as it
        // is.
        if ((m_configuration.GetSSLKeyFilePasswordEncrypted() == quarn_wstring(u"true")) &&
            (0 < password.GetLength()))
        {
            try
            {
                password = DSEncryptionUtils::RecoverPassword(password);
            }
            catch (const Support::ErrorException&)
            {
                password = quarn_wstring(u"");
            }
        }
        SetDlgItemString(form, ID_KEY_PASSWORD, password);
        // Comes last because it reads the mode button checked above.
        UpdateControls();
    }

    // Turns every dependent control off and then enables those of the checked mode, so nothing
    // stays enabled from the mode before. With no SSL neither block below applies and all of them
    // stay off.
    void COSSLDialog::UpdateControls()
    {
        for (quarn_int32 id : {ID_TRUSTED_BROWSE, ID_CERT_BROWSE, ID_KEY_BROWSE, ID_TRUSTED_CERTS, ID_USER_CERT,
                               ID_USER_KEY, ID_KEY_PASSWORD, ID_IDENTITY_CHECK, ID_REMEMBER, ID_SCOPE_CURRENT_USER,
                               ID_SCOPE_ALL_USERS})
        {
            Enable(id, false);
        }
        // The bundle mode uses none of these controls, so they stay disabled.
        if (IsChecked(ID_BUNDLE_DEFAULT))
        {
            return;
        }
        if (IsChecked(ID_ONE_WAY))
        {
            for (quarn_int32 id : {ID_TRUSTED_BROWSE, ID_TRUSTED_CERTS, ID_IDENTITY_CHECK})
            {
                Enable(id, true);
            }
        }
        // Two-way mode adds the client's own certificate, its key and the key password to what
        // one-way mode offers.
        if (IsChecked(ID_TWO_WAY))
        {
            for (quarn_int32 id : {ID_TRUSTED_BROWSE, ID_TRUSTED_CERTS, ID_IDENTITY_CHECK, ID_CERT_BROWSE,
                                   ID_KEY_BROWSE, ID_USER_CERT, ID_USER_KEY, ID_KEY_PASSWORD, ID_REMEMBER,
                                   ID_SCOPE_CURRENT_USER, ID_SCOPE_ALL_USERS})
            {
                Enable(id, true);
            }
        }
    }

    // Saves the boxes whatever the mode, including disabled ones, so paths survive a change to no
    // SSL and back.
    void COSSLDialog::DoOkAction()
    {
        DSForm& form = GetForm();
        m_configuration.SetSSLTrustedCertsPath(GetDlgItemString(form, ID_TRUSTED_CERTS));
        m_configuration.SetSSLUserCertsPath(GetDlgItemString(form, ID_USER_CERT));
        m_configuration.SetSSLUserKeyPath(GetDlgItemString(form, ID_USER_KEY));
        // Text and flag are set first because the branch below reads both back from the
        // configuration. The text stays in memory even when it is not to be remembered.
        m_configuration.SetKeyFilePasswordText(GetDlgItemString(form, ID_KEY_PASSWORD));
        m_configuration.SetKeyFilePasswordFlag(quarn_wstring(IsChecked(ID_REMEMBER) ? u"1" : u"0"));
        const bool allUsers = IsChecked(ID_SCOPE_ALL_USERS);
        m_configuration.SetEncryptionKeyFileMode(quarn_wstring(allUsers ? u"1" : u"0"));
        // The checked button becomes the number that indexes s_modes on the next opening; if none
        // is checked, the mode is "0".
        m_configuration.SetSSLMode(quarn_wstring(IsChecked(ID_ONE_WAY)         ? u"1"
                                                 : IsChecked(ID_TWO_WAY)       ? u"2"
                                                 : IsChecked(ID_BUNDLE_DEFAULT) ? u"3"
                                                                                : u"0"));
        m_configuration.SetUseSslIdentityCheck(quarn_wstring(IsChecked(ID_IDENTITY_CHECK) ? u"1" : u"0"));
        if (m_configuration.GetKeyFilePasswordFlag() == quarn_wstring(u"1"))
        {
            m_configuration.SetAuthKeyFilePasswordEncryptionMode(quarn_wstring(allUsers ? u"1" : u"0"));
            // This refers to the in-memory text, which is separate from the stored key written
            // next. An empty text is stored as empty and not protected.
            const quarn_wstring& text = m_configuration.GetKeyFilePasswordText();
            m_configuration.SetSSLUserKeyPWD((0 < text.GetLength())
                                                 ? FromUtf8(DSEncryptionUtils::ProtectPassword(text, allUsers))
                                                 : quarn_wstring(u""));
            // OnInitDialog unseals the password only when it finds this mark, so it has to be set
            // together with the protected text.
            m_configuration.SetSSLKeyFilePasswordEncrypted(true);
        }
        else
        {
            // Not remembered: the password is not kept.
            m_configuration.SetSSLUserKeyPWD(quarn_wstring(u""));
        }
        EndDialog(1);
    }

    bool COSSLDialog::OnCommand(quarn_int32 in_controlId, quarn_int32)
    {
        switch (in_controlId)
        {
            case DS_ID_OK:
                DoOkAction();
                return true;
            case DS_ID_CANCEL:
                EndDialog(0);
                return true;
            case ID_TRUSTED_BROWSE:
                BrowseForFile(GetForm(), ID_TRUSTED_CERTS, quarn_wstring(u""));
                return true;
            case ID_CERT_BROWSE:
                BrowseForFile(GetForm(), ID_USER_CERT, quarn_wstring(u""));
                return true;
            case ID_KEY_BROWSE:
                BrowseForFile(GetForm(), ID_USER_KEY, quarn_wstring(u""));
                return true;
            case ID_NO_SSL:
            case ID_BUNDLE_DEFAULT:
                UpdateControls();
                return true;
            // Picking one of these modes checks the identity check each time, even if it had been
            // cleared. A user who wants it off has to clear it after choosing the mode.
            case ID_ONE_WAY:
            case ID_TWO_WAY:
                UpdateControls();
                SetChecked(ID_IDENTITY_CHECK, true);
                return true;
            default:
                return false;
        }
    }
}
}
