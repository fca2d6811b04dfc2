#pragma once
// A path as the user would have named it in a dialog or a field, or agreed
// may be overwritten, for tests that stand in for the user
// (platform/UserNamedPath.h names this maker).
#include <string>

#include "platform/UserNamedPath.h"

struct UserNamedPathForTests {
    static rt::UserNamedPath Make(const std::string& path) { return rt::UserNamedPath(path); }
    static rt::ConfirmedOverwrite Confirm(const std::string& path) { return rt::ConfirmedOverwrite(path); }
};

inline rt::UserNamedPath UserNamed(const std::string& path) { return UserNamedPathForTests::Make(path); }
// The user's yes to overwriting the file at path.
inline rt::ConfirmedOverwrite UserConfirmed(const std::string& path) { return UserNamedPathForTests::Confirm(path); }
