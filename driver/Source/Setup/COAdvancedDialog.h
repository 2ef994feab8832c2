// COAdvancedDialog: the advanced options of the DSN: query mode, consistency,
// load balancing, column lengths, host filters, paging and four behaviour
// flags.  OK writes every control into the configuration; Cancel nothing.
#pragma once

#include "Resources/Dialogs/DSDialog.h"
#include "Setup/CODSNConfiguration.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COAdvancedDialog : public DriverSupport::DSDialog
    {
    public:
        static constexpr quarn_uint32 RESOURCE_ID = 107;
        static constexpr quarn_int32 ID_BINARY_LENGTH = 1019;
        static constexpr quarn_int32 ID_STRING_LENGTH = 1021;
        static constexpr quarn_int32 ID_SEPARATOR = 1024;
        static constexpr quarn_int32 ID_ROWS_PER_PAGE = 1025;
        static constexpr quarn_int32 ID_CONSISTENCY = 1035;
        static constexpr quarn_int32 ID_QUERY_MODE = 1036;
        static constexpr quarn_int32 ID_SQL_WVARCHAR = 1037;
        static constexpr quarn_int32 ID_PAGING = 1041;
        static constexpr quarn_int32 ID_NULL_INSERT = 1056;
        static constexpr quarn_int32 ID_LOAD_BALANCING = 1057;
        static constexpr quarn_int32 ID_TOKEN_AWARE = 1059;
        static constexpr quarn_int32 ID_LATENCY_AWARE = 1060;
        static constexpr quarn_int32 ID_CASE_SENSITIVE = 1061;
        static constexpr quarn_int32 ID_BLACKLIST_DC = 1063;
        static constexpr quarn_int32 ID_BLACKLIST = 1065;
        static constexpr quarn_int32 ID_WHITELIST_DC = 1067;
        static constexpr quarn_int32 ID_WHITELIST = 1069;
        static constexpr quarn_int32 ID_IN_PASSDOWN = 1092;

        COAdvancedDialog(DriverSupport::DSForm* in_parent, CODSNConfiguration& in_configuration);

        static bool Show(DriverSupport::DSForm* in_parent, CODSNConfiguration& in_configuration);

        /// A column length as shown and stored: 0 or above 67108864 gives
        /// 67108864, below 255 gives 255.
        static quarn_uint32 ClampColumnLength(quarn_uint64 in_length);

    protected:
        void OnInitDialog() override;
        bool OnCommand(quarn_int32 in_controlId, quarn_int32 in_notification) override;
        Support::ILogger* GetLog() override { return m_configuration.GetLog(); }
        const char* GetClassName() const override { return "COAdvancedDialog"; }

    private:
        void DoOkAction();

        CODSNConfiguration& m_configuration;
    };
}
}
