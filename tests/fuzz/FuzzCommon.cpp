/*
 * Prepares each fuzz process once and gives the targets small file helpers. Setup makes a private
 * temporary work folder and points the data-folder variables at it. It starts an offscreen
 * application and installs an interaction that dismisses every question and a clock whose waits
 * return at once. FreshFolder and WriteFile rely on Setup having set the work folder, which
 * LLVMFuzzerInitialize does before the first input. Check ends the run whenever an expectation
 * fails.
 */
#include "FuzzCommon.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Interaction.h"

namespace fuzz {

namespace {

// Empty until Setup succeeds; that emptiness is what makes a second Setup call return early.
std::string g_work;

// Nobody sits at a fuzzer: every question is dismissed at once (a message box
// as its escape would, every dialog cancelled), and nothing is kept.
class Dismissing : public rt::IInteraction {
public:
    int MsgBox(const std::string&, int style, const std::string&) override
    {
        // A style whose escape result is zero falls back to its last button's result, so the style
        // must list at least one button.
        const int escape = rt::MsgBoxEscapeResult(style);
        return escape ? escape : rt::MsgBoxButtonResults(style).back();
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    rt::FileDialogResult OpenFile(const rt::FileDialogRequest&) override { return {}; }
    rt::FileDialogResult SaveFile(const rt::FileDialogRequest&) override { return {}; }
    std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
    rt::ColorResult ChooseColor(rt::ColorRequest&) override { return {}; }
    rt::FontResult ChooseFont(const rt::FontRequest&) override { return {}; }
    bool PrintDialog(rt::PrintSettings&) override { return false; }
    bool PageSetupDialog(rt::PageSetupSettings&) override { return false; }
    int ShowModal(QDialog&) override { return 0; }
    bool OpenUrl(const std::string&, std::function<void()>) override { return false; }
    bool OpenLocal(const std::string&, std::function<void()>) override { return false; }
};

// Nobody reads a message during the pause after it: a wait returns at once
// and only moves the clock on, so code that paces by the clock sees the time pass.
class NoWaiting : public rt::IClock {
public:
    explicit NoWaiting(rt::IClock& real) : real_(real) {}
    // Wraps at a day so the value stays a second-of-day: real 86399 plus 5 skipped gives 4.
    double Timer() override { return std::fmod(real_.Timer() + skipped_, 86400.0); }
    // Now counts in days, so 43200 skipped seconds move it on by half a day.
    double Now() override { return real_.Now() + skipped_ / 86400.0; }
    void Sleep(int ms) override
    {
        // Zero or negative waits move nothing.
        if (ms > 0)
            skipped_ += ms / 1000.0;
    }
    double Steady() override { return real_.Steady() + skipped_; }

private:
    rt::IClock& real_;
    double skipped_ = 0; // seconds
};

} // namespace

void Setup()
{
    if (!g_work.empty())
        return;
    // mkdtemp replaces the six X's in place, so pattern then holds the new folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "quirelle-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_work = pattern;
    setenv("QUIRELLE_HOME", g_work.c_str(), 1);
    setenv("XDG_DATA_HOME", g_work.c_str(), 1);
    // Set before the application below is built, which reads it then.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because the application keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    rt::SetProgramFolder(QUIRELLE_BIN_DIR);
    static Dismissing nobody;
    rt::SetInteraction(&nobody);
    // Wraps the real clock taken before SetClock replaces it.
    static NoWaiting noWaits(rt::Clock());
    rt::SetClock(&noWaits);
    // The folder goes when the process ends normally; a crash leaves it for a look.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_work, ec);
    });
}

const std::string& WorkFolder() { return g_work; }

std::string FreshFolder(const std::string& name)
{
    const std::string path = g_work + "/" + name;
    std::error_code ec;
    // Clearing first makes each call with the same name give an empty folder.
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path);
    return path;
}

std::string AsString(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Testing the stream after the write catches a failed open and a failed write alike.
    Check(static_cast<bool>(out), "the fuzz input could not be written to the work folder");
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Inside(const std::string& path, const std::string& folder)
{
    const std::string p = std::filesystem::weakly_canonical(path).string();
    const std::string f = std::filesystem::weakly_canonical(folder).string() + "/";
    // The trailing slash keeps a sibling such as box2 from counting as inside box, and the folder
    // itself does not count as inside.
    return p.compare(0, f.size(), f) == 0;
}

void Check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Flushed so the message reaches the fuzzer's log before abort ends the process.
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Returning zero lets the fuzzer go on to its inputs.
    fuzz::Setup();
    return 0;
}
