#include "formats/LoadReport.h"

#include <utility>

namespace bookloaders {

namespace {

thread_local const LoadReport* t_report = nullptr;

} // namespace

LoadReportScope::LoadReportScope(LoadReport report) : report_(std::move(report)), covered_(t_report)
{
    t_report = &report_;
}

LoadReportScope::~LoadReportScope() { t_report = covered_; }

void ReportLine(const std::string& text)
{
    if (t_report && t_report->Line)
        t_report->Line(text);
}

void LetPaint()
{
    if (t_report && t_report->LetPaint)
        t_report->LetPaint();
}

void ReportBookFolder(const std::string& folder)
{
    if (t_report && t_report->BookFolder)
        t_report->BookFolder(folder);
}

} // namespace bookloaders
