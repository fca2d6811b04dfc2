#pragma once
// Asks for one date in one call, with a date dialog made for the question
// and released afterwards.
#include <optional>
#include <string>

class cSharedDateSubs;

class cSharedGetDate {
public:
    // dateSubs: handed to the dialog (not owned); nullptr is the program-wide instance.
    explicit cSharedGetDate(cSharedDateSubs* dateSubs = nullptr) : dateSubs_(dateSubs) {}

    // The accepted date, or 0 when cancelled or when the dialog cannot be made.
    double GetDate(const std::optional<std::string>& Title = std::nullopt, double DefaultDate = 0);

private:
    cSharedDateSubs* dateSubs_;
};
