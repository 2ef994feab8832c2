// The parts of value conversion that need no server: address texts, and the
// text constants the setup's option lists are read by.
#include "Core/Conversion/CODataConverter.h"
#include "Core/DSI/COTextConstants.h"

#include "../../DriverTestSupport.h"

namespace
{
    using namespace DriverTest;

    TEST(CODataConverterTest, AddressTexts)
    {
        const cass_uint8_t v4[] = {10, 0, 0, 1};
        cass_uint8_t v6[16] = {};
        v6[15] = 1;
        std::string text = "left over";
        CODataConverter::ConvertCassInetToString(cass_inet_init_v4(v4), text);
        EXPECT_EQ("10.0.0.1", text);
        CODataConverter::ConvertCassInetToString(cass_inet_init_v6(v6), text);
        EXPECT_EQ("::1", text);
        CassInet empty = {};
        CODataConverter::ConvertCassInetToString(empty, text);
        EXPECT_EQ("", text);
        CassInet odd = {};
        odd.address_length = 5;
        EXPECT_EQ((std::vector<std::string>{"16", "Unrecognized format"}),
                  ErrorParametersOf([&] { CODataConverter::ConvertCassInetToString(odd, text); }));
    }

    TEST(CODataConverterTest, OptionListsKeepTheirOrder)
    {
        EXPECT_EQ(quarn_wstring(u"Cloud Secure Connection Bundle"), GetAuthMechanismLabels()[2]);
        EXPECT_EQ(quarn_wstring(u"LOCAL_ONE"), GetTunableConsistencyLabels()[8]);
        EXPECT_EQ(10u, ConsistencyValueOfLabel(8));
        EXPECT_EQ(7u, ConsistencyValueOfLabel(7));
        EXPECT_EQ(quarn_wstring(u"Round Robin"), GetLoadBalancingLabels()[1]);
        EXPECT_EQ(quarn_wstring(u"SQL with CQL fallback"), GetQueryModeLabels()[2]);
        EXPECT_EQ("tuple", CO_CASSANDRA_TYPE_NAMES.back());
        EXPECT_TRUE(GetNullText().IsNull());
    }
}
