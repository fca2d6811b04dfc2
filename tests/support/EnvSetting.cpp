/*
 * Notes a variable's old value before setting or removing it, and on destruction restores that
 * value or its absence.
 */
#include "EnvSetting.h"

#include <cstdlib>

EnvSetting::EnvSetting(const char* name, const std::optional<std::string>& value) : name_(name)
{
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

EnvSetting::~EnvSetting()
{
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}
