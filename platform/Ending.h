#pragma once
// Work that ended before its end on purpose, not a failure: stopped at its
// caller's request, or its input refused. It carries the runtime's number and
// a description, as a failure does, but is no RtError: the guards of the
// error convention (platform/Guard.h) let it through unlogged to the code
// that asked for the work, which tells it.
#include <exception>
#include <string>
#include <utility>

#include "platform/RtError.h"

namespace rt {

class Ending : public std::exception {
public:
    explicit Ending(int number) : number_(number), description_(DescriptionFor(number)) {}
    Ending(int number, std::string description) : number_(number), description_(std::move(description)) {}

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    int number_;
    std::string description_;
};

} // namespace rt
