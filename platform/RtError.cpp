/*
 * Gives the runtime's classic error numbers their descriptions and turns failures into RtError
 * values. An RtError carries a number and a description, which comes from DescriptionFor unless
 * the caller supplies one, and Raise throws it. ToRtError sorts any captured exception by
 * rethrowing it and catching it by type, mapping standard library failures onto classic numbers.
 */
#include "platform/RtError.h"

#include <new>
#include <stdexcept>

#include "platform/Ending.h"

namespace rt {

// Numbers without a case, zero and negatives included, get the generic text: DescriptionFor(321)
// returns "Application-defined or object-defined error" even though errInvalidFileFormat is 321.
std::string DescriptionFor(int number)
{
    switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 18: return "User interrupt occurred";
    case 14: return "Out of string space";
    case 28: return "Out of stack space";
    case 48: return "Error in loading DLL";
    case 49: return "Bad DLL calling convention";
    case 51: return "Internal error";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 74: return "Can't rename with different drive";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 92: return "For loop not initialized";
    case 93: return "Invalid pattern string";
    case 94: return "Invalid use of Null";
    case 339: return "Component not correctly registered or a file is missing";
    case 372: return "Failed to load control from its library; the library is outdated";
    case 380: return "Invalid property value";
    case 401: return "Can't show non-modal form when modal form is displayed";
    case 402: return "Code must close topmost modal form first";
    case 438: return "Object doesn't support this property or method";
    case 440: return "Automation error";
    case 457: return "This key is already associated with an element of this collection";
    case 481: return "Invalid picture";
    case 482: return "Printer error";
    default: return "Application-defined or object-defined error";
    }
}

// what() returns this description, so an RtError built from a number alone reports the table's
// text.
RtError::RtError(int number) : number_(number), description_(DescriptionFor(number)) {}

RtError::RtError(int number, std::string description)
    : number_(number), description_(std::move(description)) {}

void Raise(int number) { throw RtError(number); }

void Raise(int number, const std::string& description) { throw RtError(number, description); }

// The catch order matters: RtError, out_of_range and overflow_error all derive from
// std::exception, so a std::exception handler placed first would turn each of them into 5.
RtError ToRtError(std::exception_ptr failure)
{
    try {
        // A null pointer throws nothing and falls through to the final return.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const RtError& e) {
        return e;
    } catch (const Ending& e) {
        return RtError(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        return RtError(errOutOfMemory);
    } catch (const std::out_of_range&) {
        return RtError(errSubscript);
    } catch (const std::overflow_error&) {
        return RtError(errOverflow);
    } catch (const std::exception& e) {
        // Other standard exceptions keep their own message under number 5.
        return RtError(errInvalidCall, e.what());
    } catch (...) {
    }
    // Reached for a null pointer or for a thrown value that is not a std::exception.
    return RtError(errInvalidCall);
}

} // namespace rt
