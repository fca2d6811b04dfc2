#pragma once
// The number of the runtime error that body raises; 0 when it raises none.
#include <functional>

int ErrorOf(const std::function<void()>& body);
