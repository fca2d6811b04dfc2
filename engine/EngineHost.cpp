/*
 * Supplies the reader engine's host: a static services object forwarding to the program's picture
 * list and message box, and a pointer that SetHost swaps and Host dereferences.
 */
#include "engine/EngineHost.h"

#include "platform/Interaction.h"

#include <cstdint>

namespace engine {
namespace {

// The program's own services.
class ServicesHost : public IEngineHost {
public:
    int ImageCount() const override { return clsNewImages::Instance().ImageCount(); }
    const PictureBox* Image(int index) const override
    {
        // Indices above INT16_MAX, such as 40000, answer nullptr rather than wrap in the int16_t
        // cast.
        if (index < 0 || index > INT16_MAX)
            return nullptr;
        return clsNewImages::Instance().Image(static_cast<int16_t>(index));
    }
    void ShowMessage(const std::string& text, const std::string& title) override
    {
        rt::Interaction().MsgBox(text, rt::vbOKOnly, title);
    }
};

ServicesHost g_services;
IEngineHost* g_host = &g_services;

} // namespace

IEngineHost& Host() { return *g_host; }
// A null host puts the default back, so Host never dereferences null.
void SetHost(IEngineHost* host) { g_host = host ? host : &g_services; }

} // namespace engine
