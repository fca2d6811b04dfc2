/*
 * Defines the constructors of the two path types, which only their friend classes may call. Within
 * joins one plain name onto the user-named folder.
 */
#include "platform/UserNamedPath.h"

#include <utility>

namespace rt {

UserNamedPath::UserNamedPath(std::string path) : path_(std::move(path)) {}

std::optional<UserNamedPath> UserNamedPath::Within(const std::string& name) const
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    // A slash is added only when the folder lacks one: both "/a" and "/a/" with "b" give "/a/b".
    return UserNamedPath(!path_.empty() && path_.back() == '/' ? path_ + name : path_ + "/" + name);
}

ConfirmedOverwrite::ConfirmedOverwrite(std::string path) : path_(std::move(path)) {}

} // namespace rt
