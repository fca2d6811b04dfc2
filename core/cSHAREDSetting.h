#pragma once
// One entry of the settings store: a name and its value. No behaviour.
#include <string>

#include "platform/Variant.h"

class cSHAREDSetting {
public:
    std::string KeyName;
    rt::Variant KeyValue; // text, number, date or empty
};
