// DSForm: the model of one dialog window of the setup.  It holds what the
// dialog logic reads and writes (the texts and enabled states of its
// controls, its place on the screen, its icons, and named properties such as
// the "InputMap" that carries the configuration object), so that the dialogs
// run, and are tested, without any window system.  A presenter, when there is
// one, draws a form from this model.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    /// A screen rectangle: left and top inclusive, right and bottom exclusive.
    struct DSRect
    {
        quarn_int32 m_left = 0;
        quarn_int32 m_top = 0;
        quarn_int32 m_right = 0;
        quarn_int32 m_bottom = 0;

        quarn_int32 Width() const { return m_right - m_left; }
        quarn_int32 Height() const { return m_bottom - m_top; }
    };

    /// One control: its text, whether the user can reach it and see it, the
    /// check mark of a check box or radio button, the entries and the selected
    /// index of a list (-1 for none), and the longest text an edit accepts (0:
    /// no limit).
    struct DSFormControl
    {
        quarn_wstring m_text = quarn_wstring(u"");
        bool m_isEnabled = true;
        bool m_isVisible = true;
        bool m_isChecked = false;
        std::vector<quarn_wstring> m_items;
        quarn_int32 m_selection = -1;
        quarn_int32 m_textLimit = 0;
    };

    class DSForm
    {
    public:
        /// in_parent (not owned) may be null: the form then belongs to the desktop.
        explicit DSForm(DSForm* in_parent = nullptr, const DSRect& in_rect = DSRect());

        DSForm* GetParent() const { return m_parent; }

        const DSRect& GetRect() const { return m_rect; }

        /// The window's caption.
        void SetCaption(const quarn_wstring& in_caption) { m_caption = in_caption; }
        const quarn_wstring& GetCaption() const { return m_caption; }
        /// Moves the form, keeping or changing its size.
        void Move(quarn_int32 in_left, quarn_int32 in_top, quarn_int32 in_width, quarn_int32 in_height);

        /// The control of the id, made empty and enabled on first use.
        DSFormControl& GetControl(quarn_int32 in_id) { return m_controls[in_id]; }
        bool HasControl(quarn_int32 in_id) const { return 0 != m_controls.count(in_id); }

        /// A named property (not owned); null when not set.
        void SetProperty(const std::string& in_name, void* in_value) { m_properties[in_name] = in_value; }
        void* GetProperty(const std::string& in_name) const;

        /// The icon resource shown at the small and the big size; 0 for none.
        void SetIcon(bool in_isBig, quarn_uint32 in_iconId) { (in_isBig ? m_bigIcon : m_smallIcon) = in_iconId; }
        quarn_uint32 GetIcon(bool in_isBig) const { return in_isBig ? m_bigIcon : m_smallIcon; }

    private:
        DSForm* m_parent;
        DSRect m_rect;
        quarn_wstring m_caption;
        std::map<quarn_int32, DSFormControl> m_controls;
        std::map<std::string, void*> m_properties;
        quarn_uint32 m_smallIcon;
        quarn_uint32 m_bigIcon;
    };
}
}
