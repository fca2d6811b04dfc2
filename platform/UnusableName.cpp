/*
 * Tests whether the code page can spell every character of a path. NameUsable refuses any UTF-16
 * surrogate half and any character that FromUnicode has no byte for. When a name fails, the user
 * sees a message box that gives the path with native separators.
 */
#include "platform/UnusableName.h"

#include <QDir>
#include <QString>

#include "platform/Cp1252.h"
#include "platform/Interaction.h"

namespace rt {

bool NameUsable(const QString& path)
{
    for (const QChar c : path) {
        // Half of a pair: a character beyond the code page.
        if (c.isSurrogate() || !cp1252::FromUnicode(c.unicode()))
            return false;
    }
    return true;
}

QString UnusableNameMessage(const QString& path)
{
    return QStringLiteral("The name of ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" uses characters this program cannot handle. Rename the file and open it again.");
}

// The message box offers OK only and has an empty title.
void TellUnusableName(const QString& path) { Interaction().MsgBoxUnicode(UnusableNameMessage(path), vbOKOnly, ""); }

} // namespace rt
