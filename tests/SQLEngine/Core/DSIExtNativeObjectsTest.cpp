// The data engine's creation of native queries and values: refused with the
// data store interface's general error unless a data engine makes them.
#include "../DSIExt/DSIExtFrameTestSupport.h"

#include "DSI/Core/DSIException.h"
#include "SQLEngine/Core/DSIExtNativeResultSet.h"
#include "SQLEngine/Core/DSIExtNativeValueExpr.h"
#include "Support/AutoPtr.h"

namespace QuarnDsiExtNativeObjectsTest
{
    using namespace QuarnDsiExtFrameTest;

    TEST_F(FrameFixture, NativeQueriesAndValuesAreRefusedByDefault)
    {
        Quarn::Support::AutoPtr<TinyEngine> engine = MakeEngine();
        const std::vector<quarn_wstring> names = {quarn_wstring(u"p1")};
        // Pass 0 asks for a native query and pass 1 for a native value. Both have to throw, so
        // they share one handler that expects the same state and message key.
        for (int kind = 0; kind < 2; ++kind)
        {
            try
            {
                if (0 == kind)
                {
                    engine->CreateNativeResultSet(quarn_wstring(u"SELECT * FROM ks.t"), names);
                }
                else
                {
                    engine->CreateNativeValueExpression(quarn_wstring(u"now()"), {});
                }
                // This is reached only when the call returned normally. ADD_FAILURE records that
                // without leaving the test, so the other kind is still tried.
                ADD_FAILURE() << "no error";
            }
            catch (const Quarn::DSI::DSIException& e)
            {
                EXPECT_EQ(Quarn::Support::DIAG_GENERAL_ERROR, e.GetDiagState());
                EXPECT_EQ(quarn_wstring(u"FuncNotSupported"), e.GetLocalizableDiagnostic().GetMessageKey());
            }
        }
    }
}
