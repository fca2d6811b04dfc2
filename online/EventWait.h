#pragma once
// Waiting without sleeping: runs a nested event loop until the condition
// holds, so window events, further commands and transfer notifications are
// served during the wait. The condition is looked at every few milliseconds
// and whenever the loop is woken.
#include <functional>

namespace online {

void WaitUntil(const std::function<bool()>& done);

} // namespace online
