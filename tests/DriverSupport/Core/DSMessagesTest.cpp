// The raising routine gives the library's component and the general-error
// state (that every raised key has a text is checked with the other
// components' keys, by the message-file coverage test).
#include <gtest/gtest.h>

#include "Core/DSMessages.h"
#include "DriverSupportTestObjects.h"

namespace QuarnDriverSupportTest
{
    class DSMessagesTest : public DriverSupportTest
    {
    };

    TEST_F(DSMessagesTest, RaisedErrorsBelongToTheLibrary)
    {
        try
        {
            ThrowDSError(u"DSConfigValTest", {W("Host"), W("h")});
            FAIL() << "no error";
        }
        catch (const Quarn::Support::ErrorException& e)
        {
            EXPECT_EQ(DS_ERROR, e.GetComponentId());
            EXPECT_EQ(Quarn::Support::DIAG_GENERAL_ERROR, e.GetDiagState());
            EXPECT_EQ((std::vector<quarn_wstring>{W("Host"), W("h")}), e.GetParameterTexts());
        }
    }
}
