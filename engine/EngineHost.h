#pragma once
// What the reader engine needs from the program: the open book's pictures
// and a message box, behind one narrow interface. The default host answers
// from the program's picture list and the interaction service; tests install
// their own.
#include <string>

#include "formats/clsNewImages.h"

namespace engine {

// One picture of the open book as its picture box holds it: the picture and
// the box's size in twips.
using PictureBox = ::ImageBox;

class IEngineHost {
public:
    virtual ~IEngineHost() = default;
    // The number of pictures in the open book's picture list.
    virtual int ImageCount() const = 0;
    // Picture box number index (from 0), or nullptr when there is none.
    virtual const PictureBox* Image(int index) const = 0;
    // A message box with an OK button (the caller has translated both texts).
    virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
};

IEngineHost& Host();
// Installs a host (not owned); nullptr puts the program's own services back.
void SetHost(IEngineHost* host);

} // namespace engine
