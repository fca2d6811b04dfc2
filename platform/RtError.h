#pragma once
// The runtime's numbered failures. Code that the error convention guards throws
// RtError; the guard records "<description> (<number>)" in the action trail.
#include <exception>
#include <string>

namespace rt {

// Classic runtime numbers that callers and tests look at.
enum ErrorNumber : int {
    errInvalidCall = 5,        // invalid procedure call, or no item under a key
    errOverflow = 6,
    errOutOfMemory = 7,
    errSubscript = 9,          // bad index
    errDivisionByZero = 11,
    errUserInterrupt = 18,     // the user stopped the work
    errTypeMismatch = 13,
    errLibraryLoad = 48,
    errBadFileNumber = 52,
    errFileNotFound = 53,
    errFileAlreadyOpen = 55,
    errFileExists = 58,
    errDiskFull = 61,
    errInputPastEnd = 62,
    errTooManyFiles = 67,
    errPermissionDenied = 70,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errObjectNotSet = 91,
    errInvalidNull = 94,
    errInvalidFileFormat = 321, // a file that is not of the format it claims
    errControlMissing = 339,
    errControlOutdated = 372,
    errModalOpen = 401,
    errNoSuchProperty = 438,
    errDuplicateKey = 457,
};

// The runtime's own description for a classic number ("Application-defined or
// object-defined error" for any number it does not know).
std::string DescriptionFor(int number);

class RtError : public std::exception {
public:
    explicit RtError(int number);
    RtError(int number, std::string description);

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    int number_;
    std::string description_;
};

[[noreturn]] void Raise(int number);
[[noreturn]] void Raise(int number, const std::string& description);

// Turns whatever was thrown into the runtime's (number, description) pair:
// RtError as it is, an ending (rt::Ending) with its number and description,
// std::bad_alloc as 7, out-of-range as 9, anything else 5.
RtError ToRtError(std::exception_ptr failure);

} // namespace rt
