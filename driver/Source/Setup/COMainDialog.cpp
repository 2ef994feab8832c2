// The main DSN dialog: its controls filled from the configuration, enabled
// by the authentication chosen, saved on OK, and the buttons that open the
// other dialogs and the connection test.
#include "Setup/COMainDialog.h"

#include "Core/DSMessages.h"
#include "GeneralUtils/DSEncryptionUtils.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Product/DSProductHelper.h"
#include "Resources/Dialogs/DSDialogUtils.h"
#include "Resources/Dialogs/DSLoggingDialog.h"
#include "Setup/COAdvancedDialog.h"
#include "Setup/COSSLDialog.h"
#include "Core/DSI/COTextConstants.h"
#include "Setup/COSetupChoices.h"
#include "Setup/COTestDialog.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using namespace DriverSupport;

    namespace MainDialogDetail
    {
        const char* const MD_NS = "Quarn::ZizedovirIROZ";
        const char* const MD_CLS = "COMainDialog";

        // These numbers are both the stored AuthMech value and the index in the ID_MECHANISM list,
        // so the order of GetAuthMechanismLabels has to agree with them.
        constexpr quarn_int32 MECHANISM_NONE = 0;
        constexpr quarn_int32 MECHANISM_BUNDLE = 2;

        // A build with pointers of another size stops here, because the text after the version
        // number would then be wrong.
        static_assert(8 == sizeof(void*), "the version line names a 64-bit library");
    }

    using namespace MainDialogDetail;

    // The dialog keeps a reference and edits the caller's configuration in place, so the
    // configuration has to outlive it.
    COMainDialog::COMainDialog(DSForm* in_parent, CODSNConfiguration& in_configuration)
        : DSDialog(in_parent, RESOURCE_ID, 273, 262), m_configuration(in_configuration)
    {
        // SaveSettings asks only whether the all-users button is checked and takes everything else
        // as the current user, which relies on the two buttons excluding each other.
        AddRadioGroup({ID_SCOPE_CURRENT_USER, ID_SCOPE_ALL_USERS});
    }

    // DoModal hands back the number given to EndDialog: 1 from DoOkAction, 0 from Cancel. A result
    // other than 1 counts as not confirmed.
    bool COMainDialog::Show(DSForm* in_parent, CODSNConfiguration& in_configuration)
    {
        COMainDialog dialog(in_parent, in_configuration);
        return 1 == dialog.DoModal();
    }

    // Fills the controls first and calls UpdateControls at the end, because that method decides
    // from the contents of the controls and not from the configuration.
    void COMainDialog::OnInitDialog()
    {
        DSForm& form = GetForm();
        form.SetProperty(DS_INPUT_MAP_PROPERTY, &m_configuration);
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), MD_NS, MD_CLS, "Initialize");
        CenterWindow(form);

        const quarn_wstring driverName = DSProductHelper::GetProductValue(quarn_wstring(u"driver-name"));
        // A null product name becomes an empty one, so the caption is then just " DSN Setup" or "
        // Connection Dialog".
        form.SetCaption((driverName.IsNull() ? quarn_wstring(u"") : driverName) +
                        quarn_wstring(m_configuration.IsDSNSetup() ? u" DSN Setup" : u" Connection Dialog"));

        SetDlgItemString(form, ID_DSN_LABEL, DSProductHelper::LoadStringResource(122));
        SetDlgItemString(form, ID_DESCRIPTION_LABEL, DSProductHelper::LoadStringResource(123));
        quarn_wstring version = DSProductHelper::GetProductValue(quarn_wstring(u"version-number"));
        // Null is tested before the length. With no product value the line starts with
        // "v2.7.7.1009", followed by string 119.
        if (version.IsNull() || (0 == version.GetLength()))
        {
            version = quarn_wstring(u"2.7.7.1009");
        }
        SetDlgItemString(form, ID_VERSION, quarn_wstring(u"v") + version + DSProductHelper::LoadStringResource(119));
        SetDlgItemString(form, ID_ADVANCED, DSProductHelper::LoadStringResource(118));
        SetDlgItemString(form, ID_SSL, DSProductHelper::LoadStringResource(133));
        SetDlgItemString(form, ID_TEST, DSProductHelper::LoadStringResource(116));
        SetDlgItemString(form, DS_ID_OK, DSProductHelper::LoadStringResource(9114));
        SetDlgItemString(form, DS_ID_CANCEL, DSProductHelper::LoadStringResource(9115));
        form.GetControl(ID_DSN).m_textLimit = 32;
        form.GetControl(ID_DESCRIPTION).m_textLimit = 260;

        SetDlgItemString(form, ID_DSN, m_configuration.GetDSN());
        SetDlgItemString(form, ID_DESCRIPTION, m_configuration.GetDescription());
        SetDlgItemString(form, ID_KEYSPACE, m_configuration.GetDefaultKeyspace());
        SetDlgItemString(form, ID_HOST, m_configuration.GetHost());
        SetDlgItemString(form, ID_PORT, m_configuration.GetPort());

        SetItems(ID_MECHANISM, GetAuthMechanismLabels());
        const quarn_int32 mechanism = ReadInt32(m_configuration.GetAuthMech(), MECHANISM_NONE);
        // Only 0 to 2 are used as a list index. A stored 5 or -1 selects entry 0, and the next
        // SaveSettings then writes "0".
        SetSelection(ID_MECHANISM, ((0 <= mechanism) && (mechanism <= MECHANISM_BUNDLE)) ? mechanism : MECHANISM_NONE);

        SetDlgItemString(form, ID_UID, m_configuration.GetUID());

        // A stored password that does not unseal (another user's, altered)
        // shows as an empty box.
        quarn_wstring password(u"");
        // RecoverPassword is called only when something is stored; otherwise the box simply starts
        // empty.
        if (0 < m_configuration.GetENCRYPTED_PWD().GetLength())
        {
            try
            {
                password = DSEncryptionUtils::RecoverPassword(m_configuration.GetENCRYPTED_PWD());
            }
            catch (const Support::ErrorException&)
            {
                password = quarn_wstring(u"");
            }
        }
        SetDlgItemString(form, ID_PASSWORD, password);
        SetDlgItemString(form, ID_BUNDLE, m_configuration.GetSecureConnectionBundlePath());

        const quarn_uint32 request = m_configuration.GetRequestType();
        Enable(ID_DSN, (DS_REQUEST_ADD == request) || (DS_REQUEST_CONFIGURE == request));

        const quarn_wstring& keyPassword = m_configuration.GetSSLUserKeyPWD();
        // Prepares the in-memory state for the SSL dialog, which reads the flag for its remember
        // box. A stored key password gives "1", none gives "0". The text copied here is the stored
        // form, not the recovered password.
        m_configuration.SetKeyFilePasswordText(keyPassword);
        m_configuration.SetKeyFilePasswordFlag(quarn_wstring((0 < keyPassword.GetLength()) ? u"1" : u"0"));

        // Mode 0 selects the current user and every other number selects all users. The DSN
        // defaults hold "0" for this key.
        SetChecked((0 == ReadInt32(m_configuration.GetAuthPasswordEncryptionMode(), 1)) ? ID_SCOPE_CURRENT_USER
                                                                                         : ID_SCOPE_ALL_USERS,
                   true);
        UpdateControls();
    }

    // Works out from the present contents of the controls what may be used. It runs after the
    // initial fill and again whenever a control it depends on reports a change, and it changes no
    // setting.
    void COMainDialog::UpdateControls()
    {
        DSForm& form = GetForm();
        const quarn_int32 mechanism = GetSelection(ID_MECHANISM);
        bool okEnabled = true;
        bool testEnabled = true;
        const bool needsHost = (MECHANISM_BUNDLE != mechanism);
        // A missing host or port blocks both saving and testing. The DSN name is looked at only
        // when these are present, and it blocks OK alone: with host and port filled but no name, a
        // DSN setup can still be tested.
        if (needsHost && ((0 == GetDlgItemString(form, ID_HOST).GetLength()) ||
                          (0 == GetDlgItemString(form, ID_PORT).GetLength())))
        {
            okEnabled = false;
            testEnabled = false;
        }
        else if (m_configuration.IsDSNSetup())
        {
            okEnabled = (0 < GetDlgItemString(form, ID_DSN).GetLength());
        }
        const quarn_uint32 request = m_configuration.GetRequestType();
        const bool dsnEnabled =
            ((DS_REQUEST_ADD == request) || (DS_REQUEST_CONFIGURE == request)) && m_configuration.IsEditable();

        const bool credentials = (MECHANISM_NONE != mechanism);
        // Missing credentials block only the test, so a DSN can be saved without a password. With
        // mechanism 1, a name, a host and a port but an empty password box, OK is enabled and Test
        // is not.
        if (credentials && ((0 == GetDlgItemString(form, ID_PASSWORD).GetLength()) ||
                            (0 == GetDlgItemString(form, ID_UID).GetLength())))
        {
            testEnabled = false;
        }
        // Disabling leaves the text in the boxes, so it is still there when the user returns to a
        // mechanism with credentials.
        for (quarn_int32 id : {ID_UID, ID_PASSWORD, ID_SCOPE_CURRENT_USER, ID_SCOPE_ALL_USERS})
        {
            Enable(id, credentials);
        }

        Enable(DS_ID_OK, okEnabled);
        Enable(ID_TEST, testEnabled);
        Enable(ID_DSN, dsnEnabled);
        Enable(ID_DESCRIPTION, m_configuration.IsEditable());
        Enable(ID_KEYSPACE, m_configuration.IsEditable());

        const bool bundle = (MECHANISM_BUNDLE == mechanism);
        Enable(ID_BUNDLE, bundle);
        Enable(ID_BUNDLE_BROWSE, bundle);
        Enable(ID_HOST, !bundle);
        Enable(ID_PORT, !bundle);
        // This has to follow the general enabling above, which does not look at the bundle path.
        // With mechanism 2, a name, a user and a password, both buttons were just enabled, and an
        // empty path turns them off again.
        if (bundle && (0 == GetDlgItemString(form, ID_BUNDLE).GetLength()))
        {
            Enable(DS_ID_OK, false);
            Enable(ID_TEST, false);
        }
    }

    // Runs on OK and before the test, advanced and SSL dialogs, so that they work with what is on
    // screen. The DSN name is left out; DoOkAction alone stores it.
    void COMainDialog::SaveSettings()
    {
        DSForm& form = GetForm();
        m_configuration.SetDefaultKeyspace(GetDlgItemString(form, ID_KEYSPACE));
        m_configuration.SetDescription(GetDlgItemString(form, ID_DESCRIPTION));
        m_configuration.SetHost(GetDlgItemString(form, ID_HOST));
        m_configuration.SetPort(GetDlgItemString(form, ID_PORT));
        m_configuration.SetUID(GetDlgItemString(form, ID_UID));

        // A negative index means that nothing is selected and is stored as "0".
        const quarn_int32 mechanism = (GetSelection(ID_MECHANISM) < 0) ? MECHANISM_NONE : GetSelection(ID_MECHANISM);
        m_configuration.SetAuthMech(Support::NumberConverter::ConvertInt32ToWString(mechanism));
        // With mechanism 0 the password keys keep the values they had.
        if (MECHANISM_NONE != mechanism)
        {
            const bool allUsers = IsChecked(ID_SCOPE_ALL_USERS);
            m_configuration.SetAuthPasswordEncryptionMode(quarn_wstring(allUsers ? u"1" : u"0"));
            const quarn_wstring password = GetDlgItemString(form, ID_PASSWORD);
            // The password is protected for the same scope that was just stored as the mode. An
            // empty box is stored as empty text and not protected, since OnInitDialog takes a
            // length above zero as a password to recover.
            m_configuration.SetENCRYPTED_PWD(
                (0 < password.GetLength()) ? FromUtf8(DSEncryptionUtils::ProtectPassword(password, allUsers))
                                           : quarn_wstring(u""));
            m_configuration.SetPasswordEncrypted(true);
        }
        // SSLMode 3 belongs to the bundle mechanism alone. Choosing the bundle forces the mode to
        // 3, and leaving it turns 3 into 0, while a mode of 1 or 2 chosen without a bundle stays
        // as it is.
        if (MECHANISM_BUNDLE == mechanism)
        {
            m_configuration.SetSecureConnectionBundlePath(GetDlgItemString(form, ID_BUNDLE));
            if (3 != ReadInt32(m_configuration.GetSSLMode(), 0))
            {
                m_configuration.SetSSLMode(quarn_wstring(u"3"));
            }
        }
        else if (3 == ReadInt32(m_configuration.GetSSLMode(), 0))
        {
            m_configuration.SetSSLMode(quarn_wstring(u"0"));
        }
    }

    void COMainDialog::DoOkAction()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), MD_NS, MD_CLS, "DoOkAction");
        // SaveSettings writes this mode only when the mechanism uses credentials, so writing it
        // here stores the chosen scope for mechanism 0 as well.
        m_configuration.SetAuthPasswordEncryptionMode(quarn_wstring(IsChecked(ID_SCOPE_ALL_USERS) ? u"1" : u"0"));
        SaveSettings();
        // The name is taken over only on OK, so a test or a visit to another dialog does not
        // rename the data source.
        m_configuration.SetDSN(GetDlgItemString(GetForm(), ID_DSN));
        EndDialog(1);
    }

    void COMainDialog::DoTestAction()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), MD_NS, MD_CLS, "DoTestAction");
        SaveSettings();
        // The check comes before the test dialog opens, so a missing product file is reported as
        // an error of its own and not as a failed connection.
        if (!DSProductHelper::IsProductFileLoaded())
        {
            ThrowDSError(u"DSDIDFileMissingError", {}, GetLog());
        }
        COTestDialog::Show(&GetForm(), GetLog(), m_configuration);
    }

    // Returns true for a command handled here and false for one left to the caller. The
    // notification code is not looked at, so every notification of a listed control has the same
    // effect.
    bool COMainDialog::OnCommand(quarn_int32 in_controlId, quarn_int32 in_notification)
    {
        switch (in_controlId)
        {
            case DS_ID_OK:
                DoOkAction();
                return true;
            case DS_ID_CANCEL:
                QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), MD_NS, MD_CLS, "DoCancelAction");
                EndDialog(0);
                return true;
            // These are the controls whose contents UpdateControls reads. Description and keyspace
            // are absent because no enabling depends on them; a new condition there needs its
            // control added here.
            case ID_DSN:
            case ID_HOST:
            case ID_PORT:
            case ID_MECHANISM:
            case ID_UID:
            case ID_PASSWORD:
            case ID_BUNDLE:
                UpdateControls();
                return true;
            case ID_TEST:
                DoTestAction();
                return true;
            case ID_LOGGING:
                QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), MD_NS, MD_CLS, "DoLoggingAction");
                DSLoggingDialog::Show(&GetForm(), m_configuration, false);
                return true;
            case ID_ADVANCED:
                QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), MD_NS, MD_CLS, "DoAdvancedDialogAction");
                SaveSettings();
                COAdvancedDialog::Show(&GetForm(), m_configuration);
                return true;
            case ID_SSL:
                QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), MD_NS, MD_CLS, "DoSSLDialogAction");
                // COSSLDialog reads AuthMech and SSLMode from the configuration to decide which
                // modes to offer, so a mechanism just picked has to be saved first.
                SaveSettings();
                COSSLDialog::Show(&GetForm(), m_configuration);
                return true;
            case ID_BUNDLE_BROWSE:
                BrowseForFile(GetForm(), ID_BUNDLE, quarn_wstring(u""));
                return true;
            default:
                return false;
        }
    }
}
}
