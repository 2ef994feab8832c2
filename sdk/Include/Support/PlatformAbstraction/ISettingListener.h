// The interface of whoever wants to hear when a driver-wide setting changes.
// Listeners are called on the reading thread with the settings lock held;
// they may read settings again but must not register or unregister.
#pragma once

#include <string>

namespace Quarn::Support {

class ISettingListener
{
public:
    virtual ~ISettingListener() = default;

    // UTF-8 key, the value held before and the value about to be stored.
    virtual void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                                  const std::string& in_newValue) = 0;
};

} // namespace Quarn::Support
