// The dialog helpers on the form model: control texts, centring within the
// desktop, icons, the file picker, and error boxes with localised texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/DSMessages.h"
#include "DriverSupportTestObjects.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "Resources/Dialogs/DSDialogUtils.h"
#include "Resources/Dialogs/DSFormHost.h"
#include "Support/AutoPtr.h"

namespace QuarnDriverSupportTest
{
    /// A screen of the test's own size that records what the dialogs ask of it.
    class RecordingHost : public DSFormHost
    {
    public:
        DSRect GetDesktopRect() override { return m_desktop; }
        // Caption and text are kept as one string, so a single comparison checks both and their
        // order.
        void ShowMessageBox(DSForm*, const quarn_wstring& in_text, const quarn_wstring& in_caption) override
        {
            m_boxes.push_back(N(in_caption) + ": " + N(in_text));
        }
        // An empty m_chosen plays a user who cancels: the result is false and out_path stays
        // untouched. The filter is recorded first, so cancelled calls are counted too.
        bool ChooseFile(DSForm*, const quarn_wstring& in_filter, quarn_wstring& out_path) override
        {
            m_filters.push_back(N(in_filter));
            if (m_chosen.empty())
            {
                return false;
            }
            out_path = W(m_chosen);
            return true;
        }
        // Icon 7 is the only one that exists, which gives the tests one id that is found and
        // others that are not.
        bool HasIcon(quarn_uint32 in_iconId) override { return 7 == in_iconId; }

        // The order is left, top, right, bottom. The positions expected by the centring test
        // depend on this size.
        DSRect m_desktop{0, 0, 1000, 800};
        std::vector<std::string> m_boxes;
        std::vector<std::string> m_filters;
        std::string m_chosen;
    };

    // Makes the recording host the process-wide form host for the length of each test, so dialogs
    // ask it instead of a real screen.
    class DSDialogUtilsTest : public DriverSupportTest
    {
    protected:
        void SetUp() override
        {
            DriverSupportTest::SetUp();
            DSFormHost::Set(&m_host);
        }

        void TearDown() override
        {
            // m_host is a member and ends with the fixture, so the shared pointer is cleared
            // before that; left in place, it would dangle.
            DSFormHost::Set(nullptr);
            DriverSupportTest::TearDown();
        }

        /// Where a form of the size ends up when centred on the parent.
        std::pair<int, int> Centred(const DSRect& in_parent, int in_width, int in_height)
        {
            DSForm parent(nullptr, in_parent);
            // The form starts at the origin with the wanted size. Any other position is the work
            // of CenterWindow, and the size checks below prove that it moves the form without
            // resizing it.
            DSForm form(&parent, DSRect{0, 0, in_width, in_height});
            CenterWindow(form);
            EXPECT_EQ(in_width, form.GetRect().Width());
            EXPECT_EQ(in_height, form.GetRect().Height());
            return {form.GetRect().m_left, form.GetRect().m_top};
        }

        RecordingHost m_host;
    };

    TEST_F(DSDialogUtilsTest, CentringKeepsTheFormOnTheDesktop)
    {
        // The wanted left edge is (parent left + parent right - width) / 2, and the top follows
        // the same rule. The first row gives (100 + 500 - 200) / 2 = 200. In the second the top
        // would be (700 + 800 - 300) / 2 = 600 and the bottom 900, so the form moves up by 100.
        // When a form is too wide for both edges, the left one wins.
        const struct
        {
            DSRect m_parent;
            int m_width, m_height;
            std::pair<int, int> m_expected;
        } cases[] = {
            {{100, 100, 500, 400}, 200, 100, {200, 200}},
            // Near the bottom: moved up until its bottom edge meets the desktop's.
            {{100, 700, 500, 800}, 200, 300, {200, 500}},
            // Near the right edge: moved left the same way.
            {{900, 100, 1000, 300}, 300, 100, {700, 150}},
            // Above and left of the desktop: to its top and left edges.
            {{-500, -500, -100, -100}, 200, 100, {0, 0}},
            // Wider than the desktop: starts at its left edge.
            {{0, 0, 1000, 800}, 1200, 100, {0, 350}},
            // An odd sum rounds toward zero.
            {{0, 0, 301, 301}, 100, 100, {100, 100}},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.m_expected, Centred(c.m_parent, c.m_width, c.m_height))
                << c.m_parent.m_left << "," << c.m_parent.m_top;
        }
        // Without a parent the desktop is the reference.
        DSForm alone(nullptr, DSRect{0, 0, 200, 100});
        CenterWindow(alone);
        // (1000 - 200) / 2 is 400, and (800 - 100) / 2 is 350.
        EXPECT_EQ(400, alone.GetRect().m_left);
        EXPECT_EQ(350, alone.GetRect().m_top);
    }

    TEST_F(DSDialogUtilsTest, ControlTexts)
    {
        DSForm form;
        SetDlgItemString(form, 10, W("  host name \t"));
        EXPECT_EQ("host name", N(GetDlgItemString(form, 10)));
        SetDlgItemString(form, 11, W("   "));
        EXPECT_EQ("", N(GetDlgItemString(form, 11)));
        // A blank field reads back as an empty string and not as null.
        EXPECT_FALSE(GetDlgItemString(form, 11).IsNull());
        // Control 12 was never given a text, and reading it yields empty text as well.
        EXPECT_EQ("", N(GetDlgItemString(form, 12)));

        AppendDlgItemText(form, 13, W("line 1\r\n"));
        // Appending adds no separator of its own; the line break comes from the first text and
        // must survive.
        AppendDlgItemText(form, 13, W("line 2"));
        EXPECT_EQ("line 1\r\nline 2", N(form.GetControl(13).m_text));

        // Disabling keeps the text.
        form.GetControl(10).m_isEnabled = false;
        EXPECT_EQ("host name", N(GetDlgItemString(form, 10)));

        int configuration = 0;
        form.SetProperty(DS_INPUT_MAP_PROPERTY, &configuration);
        // The form hands back the very pointer it was given, so the object has to outlive its use
        // there. The property is found by the content of its name, not through the constant.
        EXPECT_EQ(&configuration, form.GetProperty("InputMap"));
        EXPECT_EQ(nullptr, form.GetProperty("Other"));
    }

    TEST_F(DSDialogUtilsTest, IconsAndTheFilePicker)
    {
        DSForm form;
        SetDialogIcon(form, 8);
        // An icon the host does not have leaves the form without one.
        EXPECT_EQ(0u, form.GetIcon(false));
        SetDialogIcon(form, 7);
        // One call sets both icons of the form.
        EXPECT_EQ(7u, form.GetIcon(false));
        EXPECT_EQ(7u, form.GetIcon(true));

        SetDlgItemString(form, 20, W("old.pem"));
        // Nothing is chosen yet, so the picker reports a cancel and the old path must stay in the
        // field.
        BrowseForFile(form, 20, W("PEM files|*.pem"));
        EXPECT_EQ("old.pem", N(GetDlgItemString(form, 20)));
        m_host.m_chosen = m_dir + "/new.pem";
        BrowseForFile(form, 20, W("PEM files|*.pem"));
        EXPECT_EQ(m_dir + "/new.pem", N(GetDlgItemString(form, 20)));
        EXPECT_EQ((std::vector<std::string>{"PEM files|*.pem", "PEM files|*.pem"}), m_host.m_filters);
    }

    // Adds what error texts need on top of the form host: a settings file that points at the
    // message files in the source tree, and a driver registered in the singleton.
    class DSErrorBoxTest : public DSDialogUtilsTest
    {
    protected:
        void SetUp() override
        {
            DSDialogUtilsTest::SetUp();
            const std::filesystem::path root(QUARN_SOURCE_ROOT);
            UseSettings("ERRORMESSAGESPATH=" + (root / "driver" / "Messages").string() + "\n");
            m_driver = Quarn::Support::MakeAutoPtr<QuarnDsiCoreTest::TestDriver>();
            // The singleton receives a bare pointer, while m_driver keeps the ownership.
            Quarn::DSI::DSIDriverSingleton::SetInstance(m_driver.Get(), nullptr);
        }

        void TearDown() override
        {
            // The singleton lets go of the driver before it is destroyed, so it never points at a
            // freed object.
            Quarn::DSI::DSIDriverSingleton::SetInstance(nullptr, nullptr);
            m_driver.Reset();
            DSDialogUtilsTest::TearDown();
        }

        Quarn::Support::AutoPtr<QuarnDsiCoreTest::TestDriver> m_driver;
    };

    TEST_F(DSErrorBoxTest, BoxesShowTheLocalisedTextAndRegisterTheMessagesOnce)
    {
        DSForm form;
        ShowErrorBox(&form, W("plain text"));
        // The parameter Host has to turn up inside the message text, which proves that the
        // placeholders are filled and the key itself is not shown.
        const Quarn::Support::ErrorException first(Quarn::Support::DIAG_GENERAL_ERROR, DS_ERROR,
                                                   W("DSTestConfigNotPassedInError"), {W("Host")});
        const Quarn::Support::ErrorException second(Quarn::Support::DIAG_GENERAL_ERROR, DS_ERROR,
                                                    W("DSStringResourceError"), {W("12")});
        ShowErrorMessage(&form, first);
        ShowErrorMessage(&form, second);
        // The boxes are read by index below, so a wrong number has to end the test here.
        ASSERT_EQ(3u, m_host.m_boxes.size());
        EXPECT_EQ("DSN Configuration Error: plain text", m_host.m_boxes[0]);
        // A search for the sentence rather than an exact match, so the box may carry other text
        // around it.
        EXPECT_NE(std::string::npos,
                  m_host.m_boxes[1].find("The configuration Host named by ConfigValToTest was not found in any source."))
            << m_host.m_boxes[1];
        EXPECT_NE(std::string::npos, m_host.m_boxes[2].find("The string resource 12 does not exist."))
            << m_host.m_boxes[2];
    }

    TEST_F(DSErrorBoxTest, EnglishTextsNeedADriver)
    {
        const Quarn::Support::ErrorException error(Quarn::Support::DIAG_GENERAL_ERROR, DS_ERROR,
                                                   W("DSStringResourceError"), {W("5")});
        GetLocalizedMessage(error);
        EXPECT_NE(std::string::npos, N(GetEnglishMessage(error)).find("The string resource 5 does not exist."));
        // Without a driver the English text is null, not empty and not the bare key. m_driver
        // still owns the object, and TearDown may clear the singleton once more.
        Quarn::DSI::DSIDriverSingleton::SetInstance(nullptr, nullptr);
        const Quarn::Support::ErrorException later(Quarn::Support::DIAG_GENERAL_ERROR, DS_ERROR,
                                                   W("DSStringResourceError"), {W("6")});
        EXPECT_TRUE(GetEnglishMessage(later).IsNull());
    }
}
