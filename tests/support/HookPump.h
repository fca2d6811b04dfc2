#pragma once
// A pump that runs a hook at each pump of the window's work (not inside the
// hook's own), then lets the real pump run: a test acts in the middle of a
// load, a pagination or a save as a user's input would.
#include <functional>
#include <utility>

#include "platform/Clock.h"

class HookPump : public rt::IPump {
public:
    explicit HookPump(std::function<void()> hook) : hook_(std::move(hook)), real_(rt::Pump()) { rt::SetPump(this); }
    ~HookPump() override { rt::SetPump(nullptr); }
    void ProcessEvents() override
    {
        if (!inside_) {
            inside_ = true;
            hook_();
            inside_ = false;
        }
        real_.ProcessEvents();
    }
    bool InputWaiting() override { return real_.InputWaiting(); }

private:
    std::function<void()> hook_;
    rt::IPump& real_;
    bool inside_ = false;
};
