// Environment variables a test sets for itself and gives back: each one's
// value from before its first Set comes back (or it is unset again) with
// Restore or at the end of the object, so that the tests after it in the
// same process see the environment they started with.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QuarnTestSupport
{
    class SavedEnvironment
    {
    public:
        SavedEnvironment() = default;
        SavedEnvironment(const SavedEnvironment&) = delete;
        SavedEnvironment& operator=(const SavedEnvironment&) = delete;
        ~SavedEnvironment() { Restore(); }

        void Set(const std::string& in_name, const std::string& in_value)
        {
            bool known = false;
            for (const auto& saved : m_saved)
            {
                known = known || (saved.first == in_name);
            }
            if (!known)
            {
                const char* old = ::getenv(in_name.c_str());
                m_saved.emplace_back(in_name, (nullptr == old) ? std::optional<std::string>() : std::string(old));
            }
            ::setenv(in_name.c_str(), in_value.c_str(), 1);
        }

        /// Every variable as it was, the last set first.
        void Restore()
        {
            for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            {
                if (it->second)
                {
                    ::setenv(it->first.c_str(), it->second->c_str(), 1);
                }
                else
                {
                    ::unsetenv(it->first.c_str());
                }
            }
            m_saved.clear();
        }

    private:
        std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    };
}
