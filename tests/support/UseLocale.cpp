/*
 * Sets a locale for the runtime and as Qt's default. The destructor clears the runtime's locale
 * and restores the previous Qt default.
 */
#include "UseLocale.h"

#include "platform/Variant.h"

UseLocale::UseLocale(const QLocale& locale)
{
    rt::SetSystemLocale(&locale);
    QLocale::setDefault(locale);
}

UseLocale::UseLocale(const char* name) : UseLocale(QLocale(QString::fromLatin1(name))) {}

UseLocale::~UseLocale()
{
    rt::SetSystemLocale(nullptr);
    QLocale::setDefault(previousDefault_);
}
