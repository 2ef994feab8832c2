// The advanced options dialog: its controls filled from the DSN, column
// lengths clamped, and every control written back on OK.
#include "Setup/COAdvancedDialog.h"

#include "GeneralUtils/DSSettingTextUtils.h"
#include "Product/DSProductHelper.h"
#include "Resources/Dialogs/DSDialogUtils.h"
#include "Core/DSI/COTextConstants.h"
#include "Setup/COSetupChoices.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    using namespace DriverSupport;

    namespace AdvancedDialogDetail
    {
        // Fills the dialog from the caller's configuration and, on OK, writes it back into the
        // same object. Show runs the dialog modally: OnInitDialog turns the stored texts into
        // control states, OnCommand reacts to the buttons and the paging box, and DoOkAction does
        // the reverse conversion and ends with 1, the result Show tests for. Numbers are
        // normalised instead of rejected, so OK cannot be refused because of a bad entry. List
        // positions and stored codes are the same except for the last consistency entry, which
        // both directions translate.
        constexpr quarn_uint32 MAX_COLUMN_LENGTH = 67108864;
        constexpr quarn_uint32 MIN_COLUMN_LENGTH = 255;
        constexpr quarn_int32 DEFAULT_ROWS_PER_PAGE = 10000;
        constexpr quarn_int64 MAX_ROWS_PER_PAGE = 1000000;
        // List position of the entry whose stored code is CO_CONSISTENCY_LOCAL_ONE. Below it,
        // position and code are equal, so a change to the order of the labels must be matched here
        // and in both mappings.
        constexpr quarn_int32 LOCAL_ONE_INDEX = 8;

        quarn_wstring Flag(bool in_isSet)
        {
            return quarn_wstring(in_isSet ? u"1" : u"0");
        }

        // Only the exact text "1" counts as set. A stored "true" therefore shows as an unchecked
        // box, and OK then writes it back as "0" through Flag.
        bool IsOne(const quarn_wstring& in_text)
        {
            return in_text == quarn_wstring(u"1");
        }

        /// An unsigned number as typed or stored, clamped; in_fallback when it is none.
        quarn_uint32 ColumnLength(const quarn_wstring& in_text, quarn_uint32 in_fallback)
        {
            // The lower bound of 0 keeps the later cast to unsigned from wrapping a negative
            // number. The fallback is returned without clamping, so callers must pass one that
            // lies within the limits.
            quarn_int64 value = 0;
            if (!DriverSupport::ReadDecimal(in_text, 0, QUARN_INT64_MAX, value))
            {
                return in_fallback;
            }
            return COAdvancedDialog::ClampColumnLength(static_cast<quarn_uint64>(value));
        }
    }

    using namespace AdvancedDialogDetail;

    // The configuration is kept by reference, so it must outlive the dialog, and changes made on
    // OK are visible to the caller at once.
    COAdvancedDialog::COAdvancedDialog(DSForm* in_parent, CODSNConfiguration& in_configuration)
        : DSDialog(in_parent, RESOURCE_ID, 295, 322), m_configuration(in_configuration)
    {
    }

    bool COAdvancedDialog::Show(DSForm* in_parent, CODSNConfiguration& in_configuration)
    {
        COAdvancedDialog dialog(in_parent, in_configuration);
        return 1 == dialog.DoModal();
    }

    quarn_uint32 COAdvancedDialog::ClampColumnLength(quarn_uint64 in_length)
    {
        // The parameter has 64 bits so that a huge entry is compared before it is narrowed:
        // 4294967297 gives 67108864 and does not wrap to 1. Zero stands for the maximum, not the
        // minimum, so it has to be tested before the lower limit; 100 becomes 255 and 4000 stays
        // 4000.
        if ((0 == in_length) || (in_length > MAX_COLUMN_LENGTH))
        {
            return MAX_COLUMN_LENGTH;
        }
        return (in_length < MIN_COLUMN_LENGTH) ? MIN_COLUMN_LENGTH : static_cast<quarn_uint32>(in_length);
    }

    void COAdvancedDialog::OnInitDialog()
    {
        using Support::NumberConverter;
        DSForm& form = GetForm();
        form.SetProperty(DS_INPUT_MAP_PROPERTY, &m_configuration);
        CenterWindow(form);
        form.SetCaption(DSProductHelper::LoadStringResource(128));
        SetDlgItemString(form, DS_ID_OK, DSProductHelper::LoadStringResource(9114));
        SetDlgItemString(form, DS_ID_CANCEL, DSProductHelper::LoadStringResource(9115));

        // An empty separator is shown as the default, and DoOkAction applies the same default, so
        // clearing the field stores "_vt_" and not an empty text.
        const quarn_wstring& separator = m_configuration.GetVTTableNameSeparator();
        SetDlgItemString(form, ID_SEPARATOR, (0 == separator.GetLength()) ? quarn_wstring(u"_vt_") : separator);
        // A stored length that cannot be read is shown as 4000, whereas an unreadable entry in the
        // field becomes 67108864 on OK.
        SetDlgItemString(form, ID_STRING_LENGTH, NumberConverter::ConvertUInt32ToWString(
                                                     ColumnLength(m_configuration.GetStringColumnLength(), 4000)));
        SetDlgItemString(form, ID_BINARY_LENGTH, NumberConverter::ConvertUInt32ToWString(
                                                     ColumnLength(m_configuration.GetBinaryColumnLength(), 4000)));
        SetDlgItemString(form, ID_BLACKLIST_DC, m_configuration.GetBlacklistDatacenterFilteringHosts());
        SetDlgItemString(form, ID_BLACKLIST, m_configuration.GetBlacklistFilteringHosts());
        SetDlgItemString(form, ID_WHITELIST_DC, m_configuration.GetWhitelistDatacenterFilteringHosts());
        SetDlgItemString(form, ID_WHITELIST, m_configuration.GetWhitelistFilteringHosts());
        SetChecked(ID_SQL_WVARCHAR, IsOne(m_configuration.GetUseSqlWVarchar()));
        SetChecked(ID_IN_PASSDOWN, IsOne(m_configuration.GetForceInPredPassdown()));

        SetItems(ID_QUERY_MODE, GetQueryModeLabels());
        SetSelection(ID_QUERY_MODE, ParseQueryMode(m_configuration.GetQueryMode()));
        SetItems(ID_LOAD_BALANCING, GetLoadBalancingLabels());
        SetSelection(ID_LOAD_BALANCING, ParseLoadBalancingPolicy(m_configuration.GetLoadBalancingPolicy()));
        SetItems(ID_CONSISTENCY, GetTunableConsistencyLabels());
        const quarn_uint16 consistency = ParseTunableConsistency(m_configuration.GetTunableConsistency());
        // 8 and 9 are client codes with no entry: nothing is selected, and OK keeps the stored value.
        SetSelection(ID_CONSISTENCY, (CO_CONSISTENCY_LOCAL_ONE == consistency) ? LOCAL_ONE_INDEX
                                     : (consistency < LOCAL_ONE_INDEX)          ? consistency
                                                                                : -1);

        // Anything below 1 is shown as 10000. The upper limit is not applied here but on OK: a
        // stored 2000000 appears unchanged and is saved as 1000000.
        const quarn_int32 rows = ReadInt32(m_configuration.GetRowsPerPage(), 0);
        SetDlgItemString(form, ID_ROWS_PER_PAGE,
                         NumberConverter::ConvertInt32ToWString((rows < 1) ? DEFAULT_ROWS_PER_PAGE : rows));
        SetChecked(ID_PAGING, IsOne(m_configuration.GetEnablePaging()));
        // Reads the box set just above, so the order matters. OnCommand repeats this step whenever
        // the box is clicked.
        Enable(ID_ROWS_PER_PAGE, IsChecked(ID_PAGING));

        SetChecked(ID_TOKEN_AWARE, IsOne(m_configuration.GetEnableTokenAware()));
        SetChecked(ID_LATENCY_AWARE, IsOne(m_configuration.GetEnableLatencyAware()));
        SetChecked(ID_NULL_INSERT, IsOne(m_configuration.GetEnableNullInsert()));
        SetChecked(ID_CASE_SENSITIVE, IsOne(m_configuration.GetEnableCaseSensitive()));

        // A configuration that is not editable locks the lengths, the host filters, the
        // consistency and the query mode; the other controls are left as they are.
        if (!m_configuration.IsEditable())
        {
            for (quarn_int32 id : {ID_BINARY_LENGTH, ID_BLACKLIST_DC, ID_BLACKLIST, ID_STRING_LENGTH, ID_CONSISTENCY,
                                   ID_QUERY_MODE, ID_WHITELIST_DC, ID_WHITELIST})
            {
                Enable(id, false);
            }
        }
        // These four flags are enabled whether or not the configuration is editable, which is why
        // this loop stands outside the condition.
        for (quarn_int32 id : {ID_NULL_INSERT, ID_TOKEN_AWARE, ID_LATENCY_AWARE, ID_CASE_SENSITIVE})
        {
            Enable(id, true);
        }
    }

    void COAdvancedDialog::DoOkAction()
    {
        using Support::NumberConverter;
        DSForm& form = GetForm();
        const quarn_wstring separator = GetDlgItemString(form, ID_SEPARATOR);
        m_configuration.SetVTTableNameSeparator((0 == separator.GetLength()) ? quarn_wstring(u"_vt_") : separator);
        m_configuration.SetStringColumnLength(NumberConverter::ConvertUInt32ToWString(
            ColumnLength(GetDlgItemString(form, ID_STRING_LENGTH), MAX_COLUMN_LENGTH)));
        m_configuration.SetBinaryColumnLength(NumberConverter::ConvertUInt32ToWString(
            ColumnLength(GetDlgItemString(form, ID_BINARY_LENGTH), MAX_COLUMN_LENGTH)));
        m_configuration.SetBlacklistDatacenterFilteringHosts(GetDlgItemString(form, ID_BLACKLIST_DC));
        m_configuration.SetBlacklistFilteringHosts(GetDlgItemString(form, ID_BLACKLIST));
        m_configuration.SetWhitelistDatacenterFilteringHosts(GetDlgItemString(form, ID_WHITELIST_DC));
        m_configuration.SetWhitelistFilteringHosts(GetDlgItemString(form, ID_WHITELIST));

        m_configuration.SetUseSqlWVarchar(Flag(IsChecked(ID_SQL_WVARCHAR)));
        // With nothing selected the stored mode is parsed again and kept. The load balancing list
        // below behaves differently: no selection there stores 0.
        m_configuration.SetQueryMode(NumberConverter::ConvertInt32ToWString(
            (GetSelection(ID_QUERY_MODE) < 0) ? ParseQueryMode(m_configuration.GetQueryMode())
                                               : GetSelection(ID_QUERY_MODE)));
        const quarn_int32 consistency = GetSelection(ID_CONSISTENCY);
        if (0 <= consistency)
        {
            // The inverse of the mapping in OnInitDialog: position 5 is stored as 5, position 8 as
            // CO_CONSISTENCY_LOCAL_ONE.
            m_configuration.SetTunableConsistency(NumberConverter::ConvertInt32ToWString(
                (LOCAL_ONE_INDEX == consistency) ? CO_CONSISTENCY_LOCAL_ONE : consistency));
        }
        m_configuration.SetEnablePaging(Flag(IsChecked(ID_PAGING)));
        m_configuration.SetForceInPredPassdown(Flag(IsChecked(ID_IN_PASSDOWN)));

        quarn_int64 rows = 0;
        // Zero is accepted by the parser but is no usable page size, so it gets the default just
        // like unreadable text.
        if (!DriverSupport::ReadDecimal(GetDlgItemString(form, ID_ROWS_PER_PAGE), 0, QUARN_INT64_MAX, rows) || (0 == rows))
        {
            rows = DEFAULT_ROWS_PER_PAGE;
        }
        m_configuration.SetRowsPerPage(NumberConverter::ConvertInt64ToWString(
            (rows > MAX_ROWS_PER_PAGE) ? MAX_ROWS_PER_PAGE : rows));

        m_configuration.SetLoadBalancingPolicy(NumberConverter::ConvertInt32ToWString(
            (GetSelection(ID_LOAD_BALANCING) < 0) ? 0 : GetSelection(ID_LOAD_BALANCING)));
        m_configuration.SetEnableTokenAware(Flag(IsChecked(ID_TOKEN_AWARE)));
        m_configuration.SetEnableLatencyAware(Flag(IsChecked(ID_LATENCY_AWARE)));
        m_configuration.SetEnableNullInsert(Flag(IsChecked(ID_NULL_INSERT)));
        m_configuration.SetEnableCaseSensitive(Flag(IsChecked(ID_CASE_SENSITIVE)));
        // Comes last, after every value has been stored; the 1 is what makes Show return true.
        EndDialog(1);
    }

    // Returns true for the ids it acts on and false for the rest. Cancel ends with 0 without
    // calling DoOkAction, so no control is read back.
    bool COAdvancedDialog::OnCommand(quarn_int32 in_controlId, quarn_int32)
    {
        switch (in_controlId)
        {
            case DS_ID_OK:
                DoOkAction();
                return true;
            case DS_ID_CANCEL:
                EndDialog(0);
                return true;
            case ID_PAGING:
                Enable(ID_ROWS_PER_PAGE, IsChecked(ID_PAGING));
                return true;
            default:
                return false;
        }
    }
}
}
