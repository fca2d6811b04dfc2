#pragma once
// Waiting without sleeping: runs a nested event loop until the condition
// holds, so window events, further commands and transfer notifications are
// served during the wait. The condition is looked at every few milliseconds
// and whenever the loop is woken.
#include <functional>

namespace online {

// True once the condition holds; false when the program is ending (its
// event loops are told to exit and would return at once, so waiting on
// would spin), and the caller stops what it waited for.
bool WaitUntil(const std::function<bool()>& done);

} // namespace online
