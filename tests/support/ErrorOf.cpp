/*
 * Returns the runtime error's number, or 0; other exceptions pass through.
 */
#include "ErrorOf.h"

#include "platform/RtError.h"

int ErrorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const rt::RtError& e) {
        return e.number();
    }
    return 0;
}
