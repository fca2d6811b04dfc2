// An archive of very many members on the reader's archive code path, offscreen:
// a zip of 100,000 one-byte members (or the count given as the first
// argument), timed from the reader window's LoadFile until the member picker
// is on the screen, with the listing, the member names and the picker's fill
// (made, filled and gone again) timed on their own. Each figure is the best of three runs.
// Run as: taskset -c 0 build/bench/ArchivePickerBench [members]
// or on a display: QT_QPA_PLATFORM=xcb xvfb-run -a taskset -c 0 build/bench/ArchivePickerBench
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <ctime>

#include "engine/ReaderOptions.h"
#include "view/frmZipContents.h"
#include "formats/mSHAREDUnzip2.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "reader/frmMain.h"

namespace {

// Members "dir<k>/book<n>.txt", one byte each, stored as they are.
bool WriteZip(const std::string& path, int members)
{
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_zip_set_compression_store(a);
    bool ok = archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK;
    for (int n = 0; ok && n < members; ++n) {
        struct archive_entry* e = archive_entry_new();
        const std::string name = "dir" + std::to_string(n / 1000) + "/book" + std::to_string(n) + ".txt";
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, 1);
        ok = archive_write_header(a, e) == ARCHIVE_OK && archive_write_data(a, "x", 1) == 1;
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

double BestOf(int runs, const std::function<void()>& body)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        body();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

// Processor time of this thread (user and system), in ms.
double ThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Notes when the picker has shown and the messages its showing brought
// (layout, the first painting) have run, then answers it with Cancel.
class PickerWatch : public QObject {
public:
    void Start()
    {
        clock.start();
        cpuStart = ThreadMs();
        shownAt = cpuAt = -1;
    }
    QElapsedTimer clock;
    double cpuStart = 0;
    double shownAt = -1;
    double cpuAt = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* picker = qobject_cast<frmZipContents*>(watched)) {
                QTimer::singleShot(0, picker, [this, picker] {
                    if (shownAt < 0) {
                        shownAt = clock.nsecsElapsed() / 1e6;
                        cpuAt = ThreadMs() - cpuStart;
                    }
                    picker->cmdCancel_Click();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless a platform is named (xvfb-run with QT_QPA_PLATFORM=xcb).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("QUIRELLE_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    rt::SetProgramFolder(rt::ProgramFolder() + "/../bin");
    Options().TempFolder = home.path().toStdString() + "/temp";

    const int members = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100000;
    const std::string zip = home.path().toStdString() + "/many.zip";
    if (!WriteZip(zip, members)) {
        std::printf("the zip could not be written\n");
        return 1;
    }
    std::printf("zip of %d one-byte members (best of 3 runs)\n", members);

    size_t listed = 0;
    const double list = BestOf(3, [&] { listed = rt::archive::List(zip).members.size(); });
    std::printf("%-36s %9.1f ms  (%zu members)\n", "archive listing", list, listed);

    rt::Collection<std::string> names;
    const double names_ms = BestOf(3, [&] {
        names.Clear();
        mSHAREDUnzip2::ListZipContents(zip, names);
    });
    std::printf("%-36s %9.1f ms  (%ld names)\n", "member names (ListZipContents)", names_ms, names.Count());

    int rows = 0;
    const double fill = BestOf(3, [&] {
        frmZipContents picker;
        picker.FillList(Options().TempFolder, names);
        rows = picker.ListView1->topLevelItemCount();
    });
    std::printf("%-36s %9.1f ms  (%d rows)\n", "picker made and filled", fill, rows);

    PickerWatch watch;
    app.installEventFilter(&watch);
    double shown = 1e300, cpu = 1e300;
    for (int i = 0; i < 3; ++i) {
        frmMain window;
        window.resize(900, 640);
        window.show();
        window.SetCurrentFile(zip);
        watch.Start();
        window.LoadFile(zip);
        if (watch.shownAt >= 0) {
            shown = std::min(shown, watch.shownAt);
            cpu = std::min(cpu, watch.cpuAt);
        }
    }
    app.removeEventFilter(&watch);
    if (shown < 1e300)
        std::printf("%-36s %9.1f ms  (processor %.1f ms)\n", "open until the picker is on screen", shown, cpu);
    else
        std::printf("the picker never showed\n");
    return 0;
}
