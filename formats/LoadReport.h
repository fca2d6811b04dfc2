#pragma once
// What a book load tells the program while it runs: a status line at each of
// its steps, the points between steps where the program's windows may paint,
// and the folder of a Palm database book whose head it read. The program
// hands it in for a load by opening a LoadReportScope around it (the reader:
// the status window and the settings store); the loaders, the reformatter and
// the engine's own host tell it through the functions below. The scope
// belongs to the thread that opened it: a load on any other thread, or
// outside a scope, tells nothing.
#include <functional>
#include <string>

namespace bookloaders {

struct LoadReport {
    // One status line, already translated.
    std::function<void(const std::string& text)> Line{};
    // Between two steps: the program's windows may paint.
    std::function<void()> LetPaint{};
    // The folder (ending in the separator) of a Palm database book whose head was read.
    std::function<void(const std::string& folder)> BookFolder{};
};

// The report of the loads this thread runs while it lives; the one it covers
// comes back when it ends.
class LoadReportScope {
public:
    explicit LoadReportScope(LoadReport report);
    ~LoadReportScope();
    LoadReportScope(const LoadReportScope&) = delete;
    LoadReportScope& operator=(const LoadReportScope&) = delete;

private:
    LoadReport report_;
    const LoadReport* covered_;
};

// Each tells the report of this thread's scope, when it has that member.
void ReportLine(const std::string& text);
void LetPaint();
void ReportBookFolder(const std::string& folder);

} // namespace bookloaders
