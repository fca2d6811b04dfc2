// The helper of bench/peer_reader.sh, which builds it with the X library
// alone (it needs no Qt):
//
//   peer_reader_tool book <MB> <file>        writes a generated plain-text book
//   peer_reader_tool ink <pid> <timeout ms>  waits for a program's text on screen
//   peer_reader_tool log <file> <text> <timeout ms>   waits for a log line
//   peer_reader_tool idle <pid> <timeout ms> waits for a process to go idle
//
// "ink" finds the top-level window of the process (by its _NET_WM_PID),
// grabs the window's own area about every millisecond, and holds it on
// screen once enough pixels below the window's top band of menus and tool
// bars stand out from the window's most common colour (the page); it times
// both programs to the same event, a peer reader writing no log. "ink" and
// "log" print the wall-clock time in nanoseconds (CLOCK_REALTIME) at which
// they saw it, or "-" when the timeout passed first. "idle" waits until the
// process has used no processor time for 600 ms and prints its processor
// time (ms, all threads, as the scheduler counts it; utime + stime where it
// keeps no count), its resident memory and its peak resident memory (kB), or
// "- - -" when it ended first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/GeneratedBooks.h"

namespace {

// Pixels of ink that make a page of text (a tool bar's icons stay far below).
constexpr long kMinInk = 2000;

long long NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long WindowPid(Display* d, Window w, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
        if (format == 32 && items == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// The largest viewable window of pid among the windows the window manager
// lists as its clients (_NET_CLIENT_LIST, a single request), or, where it
// keeps no such list, among the root's children and their children (a
// window manager puts clients inside frames).
Window FindWindow(Display* d, long pid, Atom pidAtom, Atom clientsAtom)
{
    Window best = 0;
    long bestArea = 0;
    auto consider = [&](Window w) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.c_class != InputOutput)
            return;
        if (WindowPid(d, w, pidAtom) != pid)
            return;
        const long area = static_cast<long>(a.width) * a.height;
        if (area > bestArea) {
            bestArea = area;
            best = w;
        }
    };
    Window root = DefaultRootWindow(d);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, root, clientsAtom, 0, 4096, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
            Success &&
        data && format == 32 && items > 0) {
        const auto* clients = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < items; ++i)
            consider(static_cast<Window>(clients[i]));
        XFree(data);
        return best;
    }
    if (data)
        XFree(data);
    Window parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &kids, &n))
        return 0;
    for (unsigned i = 0; i < n; ++i) {
        consider(kids[i]);
        Window r = 0, p = 0, *inner = nullptr;
        unsigned m = 0;
        if (XQueryTree(d, kids[i], &r, &p, &inner, &m)) {
            for (unsigned j = 0; j < m; ++j)
                consider(inner[j]);
            if (inner)
                XFree(inner);
        }
    }
    if (kids)
        XFree(kids);
    return best;
}

int Luma(uint32_t pixel)
{
    return static_cast<int>(((pixel >> 16) & 0xFF) * 299 + ((pixel >> 8) & 0xFF) * 587 + (pixel & 0xFF) * 114) / 1000;
}

// Pixels below the top band that differ clearly from the most common colour.
// One grab and one pass over its rows: the poll stays short, so that it
// sees the ink soon after it is drawn and keeps the X server free meanwhile.
long InkPixels(Display* d, Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 16 || a.height < 16)
        return 0;
    const int top = a.height / 5;
    const int height = a.height - top - a.height / 20;
    XImage* image = XGetImage(d, w, 0, top, a.width, height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    auto pixel = [&](int x, int y) -> uint32_t {
        if (direct) {
            uint32_t v = 0;
            const size_t at = static_cast<size_t>(y) * image->bytes_per_line + static_cast<size_t>(x) * 4;
            std::memcpy(&v, image->data + at, 4);
            return v & 0xFFFFFF;
        }
        return static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    };
    // The page's colour: the most common one of every fourth pixel of every fourth row.
    std::vector<uint32_t> samples;
    samples.reserve(static_cast<size_t>(a.width / 4 + 1) * static_cast<size_t>(height / 4 + 1));
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < a.width; x += 4)
            samples.push_back(pixel(x, y));
    std::sort(samples.begin(), samples.end());
    uint32_t page = 0;
    size_t most = 0;
    for (size_t i = 0; i < samples.size();) {
        size_t j = i;
        while (j < samples.size() && samples[j] == samples[i])
            ++j;
        if (j - i > most) {
            most = j - i;
            page = samples[i];
        }
        i = j;
    }
    const int pageLuma = Luma(page);
    long ink = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int diff = Luma(pixel(x, y)) - pageLuma;
            if (diff > 96 || diff < -96)
                ++ink;
        }
    XDestroyImage(image);
    return ink;
}

int Ignore(Display*, XErrorEvent*) { return 0; } // a window that went away meanwhile

int Ink(long pid, long long timeoutMs)
{
    const long long deadline = NowNs() + timeoutMs * 1000000LL;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "peer_reader_tool: no display\n");
        return 2;
    }
    XSetErrorHandler(Ignore);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom clientsAtom = XInternAtom(d, "_NET_CLIENT_LIST", False);
    while (NowNs() < deadline) {
        // Looked up each time: a program may map a smaller window first.
        const Window w = FindWindow(d, pid, pidAtom, clientsAtom);
        if (w && InkPixels(d, w) >= kMinInk) {
            std::printf("%lld\n", NowNs());
            return 0;
        }
        usleep(1000);
    }
    std::printf("-\n");
    return 0;
}

int LogLine(const char* file, const char* text, long long timeoutMs)
{
    const long long deadline = NowNs() + timeoutMs * 1000000LL;
    while (NowNs() < deadline) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        if (all.str().find(text) != std::string::npos) {
            std::printf("%lld\n", NowNs());
            return 0;
        }
        usleep(2000);
    }
    std::printf("-\n");
    return 0;
}

// utime + stime in clock ticks of a process (its threads that have ended
// too) or of one of its threads, from the stat file at path; -1 when it is gone.
long long StatTicks(const std::string& path)
{
    std::ifstream in(path);
    std::string stat;
    if (!std::getline(in, stat))
        return -1;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14)
            utime = std::atoll(f.c_str());
        if (i == 15)
            stime = std::atoll(f.c_str());
    }
    return utime + stime;
}

long long CpuTicks(long pid) { return StatTicks("/proc/" + std::to_string(pid) + "/stat"); }

// Processor time of the process in nanoseconds: the scheduler's own account
// of each live thread (finer than the clock ticks of utime + stime), and the
// ticks of the threads that have ended, which only the process's own count
// keeps (its ticks less those of its live threads); -1 when the process is
// gone or the kernel keeps no such account.
long long CpuNs(long pid)
{
    const long long processTicks = CpuTicks(pid);
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir || processTicks < 0) {
        if (dir)
            closedir(dir);
        return -1;
    }
    long long total = 0;
    long long liveTicks = 0;
    bool any = false;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string task = tasks + "/" + e->d_name;
        std::ifstream in(task + "/schedstat");
        long long ns = 0;
        if (in >> ns) {
            total += ns;
            liveTicks += std::max(0LL, StatTicks(task + "/stat"));
            any = true;
        }
    }
    closedir(dir);
    if (!any)
        return -1;
    const long long endedTicks = std::max(0LL, processTicks - liveTicks);
    return total + endedTicks * 1000000000LL / sysconf(_SC_CLK_TCK);
}

long StatusKb(long pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

int Idle(long pid, long long timeoutMs)
{
    const long long deadline = NowNs() + timeoutMs * 1000000LL;
    long long last = CpuTicks(pid);
    int still = 0;
    while (last >= 0 && NowNs() < deadline && still < 6) {
        usleep(100000);
        const long long now = CpuTicks(pid);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    if (last < 0) {
        std::printf("- - -\n");
        return 0;
    }
    const long long ns = CpuNs(pid);
    const double ms = ns >= 0 ? ns / 1e6 : static_cast<double>(last) * 1000 / sysconf(_SC_CLK_TCK);
    std::printf("%.1f %ld %ld\n", ms, StatusKb(pid, "VmRSS"), StatusKb(pid, "VmHWM"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "book" && argc == 4) {
        const std::string text = bench::PlainBook(static_cast<size_t>(std::atof(argv[2]) * 1048576));
        std::ofstream out(argv[3], std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return out ? 0 : 1;
    }
    if (mode == "ink" && argc == 4)
        return Ink(std::atol(argv[2]), std::atoll(argv[3]));
    if (mode == "log" && argc == 5)
        return LogLine(argv[2], argv[3], std::atoll(argv[4]));
    if (mode == "idle" && argc == 4)
        return Idle(std::atol(argv[2]), std::atoll(argv[3]));
    std::fprintf(stderr, "usage: peer_reader_tool book <MB> <file> | ink <pid> <ms> | log <file> <text> <ms> | "
                         "idle <pid> <ms>\n");
    return 2;
}

