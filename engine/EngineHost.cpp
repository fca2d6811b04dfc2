#include "engine/EngineHost.h"

namespace engine {
namespace {

class QuietHost : public IEngineHost {
public:
    int ImageCount() const override { return 0; }
    const PictureBox* Image(int) const override { return nullptr; }
    void ShowOnStatus(const std::string&) override {}
    void ShowMessage(const std::string&, const std::string&) override {}
};

QuietHost g_quiet;
IEngineHost* g_host = &g_quiet;

} // namespace

IEngineHost& Host() { return *g_host; }
void SetHost(IEngineHost* host) { g_host = host ? host : &g_quiet; }

} // namespace engine
