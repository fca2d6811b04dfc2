#pragma once
// Test seam into the reader window: the open book it owns, and the window
// size it last laid the book out for. Header only: the support library
// itself links no reader.
#include "engine/OpenBook.h"
#include "reader/frmMain.h"

struct ReaderTestAccess {
    static OpenBook& Book(frmMain& window) { return window.openBook; }
    // The window size at the last relayout (twips); 0 before the first.
    static double LastResizeWidth(const frmMain& window) { return window.LastResizeWidth; }
    static void SetLastResize(frmMain& window, double width, double height)
    {
        window.LastResizeWidth = width;
        window.LastResizeHeight = height;
    }
};
