#pragma once
// The book limits of the archive layer lowered for one test, so that small
// test data crosses them; the old ones come back at the end of the scope.
#include "platform/Archive.h"

class LoweredBookLimits {
public:
    explicit LoweredBookLimits(const rt::archive::Limits& limits) : old_(rt::archive::BookLimits())
    {
        rt::archive::SetBookLimits(limits);
    }
    ~LoweredBookLimits() { rt::archive::SetBookLimits(old_); }
    LoweredBookLimits(const LoweredBookLimits&) = delete;
    LoweredBookLimits& operator=(const LoweredBookLimits&) = delete;

private:
    rt::archive::Limits old_;
};
