#include "platform/ProgramLook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace rt {

void ApplyProgramLook()
{
    if (!qApp)
        return;
    const QStringList families = QFontDatabase::families();
    QFont font;
    if (families.contains(QStringLiteral("Liberation Sans")))
        font = QFont(QStringLiteral("Liberation Sans"), 8);
    else
        font = QFont(QStringLiteral("DejaVu Sans"), 7);
    QApplication::setFont(font);
}

} // namespace rt
