#pragma once
// Makes a locale the system's for as long as it lives: the one the runtime's
// conversions read (rt::SystemLocale) and Qt's default. Both come back after.
#include <QLocale>

class UseLocale {
public:
    explicit UseLocale(const QLocale& locale);
    // A locale by name, e.g. "de_DE".
    explicit UseLocale(const char* name);
    ~UseLocale();
    UseLocale(const UseLocale&) = delete;
    UseLocale& operator=(const UseLocale&) = delete;

private:
    QLocale previousDefault_;
};
