/*
 * Keeps the reader's one set of options, built on first use from defaults whose temporary folder
 * comes from the platform's writable data location. It also supplies the system's window colours
 * in the 0x00BBGGRR form. Reformatters are set at static initialisation to take their settings
 * from these options.
 */
#include "engine/ReaderOptions.h"

#include "formats/clsStripCR.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>

#include "platform/Cp1252.h"

namespace {

// Packs as 0x00BBGGRR: pure red (255, 0, 0) gives 0x0000FF.
uint32_t ToBgr(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8)
           | (static_cast<uint32_t>(c.blue()) << 16);
}

ReaderOptions Defaults()
{
    ReaderOptions o;
    o.TempFolder = DefaultTempFolder();
    return o;
}

} // namespace

std::string DefaultTempFolder()
{
    // When no data location is known, the temporary location is used instead.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return cp1252::FromQString(base + "/Quirelle/");
}

uint32_t SystemWindowColour()
{
    // Without a GUI application there is no palette, so plain white is returned.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0xFFFFFF;
    return ToBgr(QGuiApplication::palette().color(QPalette::Base));
}

uint32_t SystemWindowTextColour()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0x000000;
    return ToBgr(QGuiApplication::palette().color(QPalette::Text));
}

namespace {

ReformatOptions CurrentReformatOptions()
{
    const ReaderOptions& o = Options();
    return ReformatOptions{o.Reformat, o.UnderScores, o.SmartQuotes, o.ExtraParagraphLine};
}

// Reformatters made by the loaders follow the reader's options.
const bool g_reformatDefaults = (clsStripCR::SetProgramDefaults(&CurrentReformatOptions), true);

} // namespace

ReaderOptions& Options()
{
    // Built once on first call; every caller shares this object and sees changes made through it.
    static ReaderOptions options = Defaults();
    return options;
}

// Replaces every option with the defaults, including a freshly looked-up temporary folder.
void ResetReaderOptions() { Options() = Defaults(); }
