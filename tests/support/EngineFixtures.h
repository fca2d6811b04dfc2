#pragma once
// Shared pieces of the engine tests: width tables measured on a recording
// surface (100 twips a character, 50 a blank, +20 bold, +10 italic) and a
// host with a scripted picture list.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineHost.h"
#include "engine/clsFontMetrics.h"
#include "formats/BookText.h"
#include "platform/SurfaceRecording.h"

// The letters a text draws: blanks, line feeds and the style and layout codes
// left out.
inline std::string DrawnLetters(std::string_view text)
{
    std::string out;
    for (const char c : text)
        if (booktext::IsDrawn(c))
            out += c;
    return out;
}

inline clsFontMetrics RecordedMetrics()
{
    SurfaceRecording surface;
    clsFontMetrics fm;
    fm.MakeArrays(surface, "Test Face", 10);
    return fm;
}

// Uneven widths, where a word's beginning seldom matches a line's width
// exactly: 37 to 97 twips a character, 40 a blank, 9 more bold, 4 more italic.
inline clsFontMetrics UnevenMetrics()
{
    SurfaceRecording uneven([](unsigned char c, bool bold, bool italic) {
        return (c == ' ' ? 40.0 : 37.0 + (c * 7) % 61) + (bold ? 9 : 0) + (italic ? 4 : 0);
    });
    clsFontMetrics fm;
    fm.MakeArrays(uneven, "Uneven", 10);
    return fm;
}

class ScriptedHost : public engine::IEngineHost {
public:
    // Adds a picture of the given height in twips (pictures are numbered from 0).
    void AddPicture(double heightTwips)
    {
        engine::PictureBox box;
        box.Picture = QImage(10, 10, QImage::Format_RGB32);
        box.Picture.fill(Qt::red);
        box.Width = 150;
        box.Height = heightTwips;
        boxes.push_back(box);
    }
    int ImageCount() const override { return static_cast<int>(boxes.size()); }
    const engine::PictureBox* Image(int index) const override
    {
        return index >= 0 && index < ImageCount() ? &boxes[static_cast<size_t>(index)] : nullptr;
    }
    void ShowMessage(const std::string& text, const std::string& title) override
    {
        messages.push_back(title + ": " + text);
    }

    std::vector<engine::PictureBox> boxes;
    std::vector<std::string> messages;
};

// Installs a host for the lifetime of the object.
class HostScope {
public:
    explicit HostScope(engine::IEngineHost& host) { engine::SetHost(&host); }
    ~HostScope() { engine::SetHost(nullptr); }
};
