#pragma once
// Sets an environment variable (or removes it, given nothing) for as long as
// the object lives; the old value, or its absence, comes back afterwards.
#include <optional>
#include <string>

class EnvSetting {
public:
    EnvSetting(const char* name, const std::optional<std::string>& value);
    ~EnvSetting();
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};
