#include "engine/EngineHost.h"

#include "core/mSHAREDStatus.h"
#include "platform/Interaction.h"

namespace engine {
namespace {

// The program's own status window and message box. Pictures do not reach
// the page layout yet: the host answers that the book has none.
class QuietHost : public IEngineHost {
public:
    int ImageCount() const override { return 0; }
    const PictureBox* Image(int) const override { return nullptr; }
    void ShowOnStatus(const std::string& text) override { ::ShowOnStatus(text); }
    void ShowMessage(const std::string& text, const std::string& title) override
    {
        rt::Interaction().MsgBox(text, rt::vbOKOnly, title);
    }
};

QuietHost g_quiet;
IEngineHost* g_host = &g_quiet;

} // namespace

IEngineHost& Host() { return *g_host; }
void SetHost(IEngineHost* host) { g_host = host ? host : &g_quiet; }

} // namespace engine
