#include "formats/FormatsMessage.h"

#include <QApplication>
#include <QMessageBox>

#include "core/cSharedLogging.h"
#include "platform/Cp1252.h"

namespace formats {
namespace {

MessageSink& Sink()
{
    static MessageSink sink;
    return sink;
}

} // namespace

void ShowMessage(const std::string& message)
{
    if (Sink()) {
        Sink()(message);
        return;
    }
    // Without a screen (offscreen runs) a box would wait for nobody: the
    // message goes to the action trail instead.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QMessageBox::information(nullptr, QCoreApplication::applicationName(), cp1252::ToQString(message));
    } else {
        cSharedLogging::Instance().AddDebug(message, "ShowMessage", "formats");
    }
}

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

} // namespace formats
