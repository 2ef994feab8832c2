// The form model's moves: its place on the screen and its named properties.
#include "Resources/Dialogs/DSForm.h"

namespace Quarn
{
namespace DriverSupport
{
    DSForm::DSForm(DSForm* in_parent, const DSRect& in_rect)
        : m_parent(in_parent), m_rect(in_rect), m_smallIcon(0), m_bigIcon(0)
    {
    }

    // Right and bottom are exclusive, so left 824 and width 272 give right 1096, and Width()
    // answers 272 again.
    void DSForm::Move(quarn_int32 in_left, quarn_int32 in_top, quarn_int32 in_width, quarn_int32 in_height)
    {
        m_rect.m_left = in_left;
        m_rect.m_top = in_top;
        m_rect.m_right = in_left + in_width;
        m_rect.m_bottom = in_top + in_height;
    }

    void* DSForm::GetProperty(const std::string& in_name) const
    {
        // A find, unlike the map's operator[], adds no entry for an unknown name and works in a
        // const method.
        const auto it = m_properties.find(in_name);
        return (m_properties.end() == it) ? nullptr : it->second;
    }
}
}
