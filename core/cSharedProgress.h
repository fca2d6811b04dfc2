#pragma once
// Draws progress into a picture box: a bar filled from the left in proportion
// to the progress, with a text or the percentage centred over it. Redraws at
// most every 0.15 seconds across the whole program, except for the final
// value and forced calls, then lets pending window messages through (paced).
// Also centres text in a box for windows that show a status line.
//
// Boxes are PictureBox widgets (any other widget is refused with error 438)
// or bare drawing surfaces. Colours are 0x00BBGGRR; 0 keeps the default.
#include <cstdint>
#include <memory>
#include <string>

#include "core/cSHAREDDelay.h"

class QWidget;
class Surface;

class cSharedProgress {
public:
    static cSharedProgress& Instance();
    ~cSharedProgress();

    void ShowProgressPercent(QWidget* StatusBar, double CurrentValue, double Maxvalue, std::int32_t ForeColour = 0,
                             std::int32_t BackColour = 0);
    void ShowProgressString(QWidget* StatusBar, double CurrentValue, double Maxvalue, const std::string& TextString,
                            std::int32_t ForeColour = 0, std::int32_t BackColour = 0);
    void ShowProgressStringForced(QWidget* StatusBar, double CurrentValue, double Maxvalue,
                                  const std::string& TextString, std::int32_t ForeColour = 0,
                                  std::int32_t BackColour = 0);
    // Prints a line centred across the box at the current height.
    void PrintHorzCenter(QWidget* Picture, const std::string& TextString, std::int32_t Colour = 0,
                         float FontSize = 0, bool BoldFace = false);
    // Prints the text centred both ways in the box.
    void PrintCentered(QWidget* picBox, const std::string& TextString, bool ClearFirst = false,
                       std::int32_t TextColour = 0, std::int32_t BackColour = 0);

    // The same on a bare surface (no widget to repaint).
    void ShowProgressString(Surface& StatusBar, double CurrentValue, double Maxvalue, const std::string& TextString,
                            std::int32_t ForeColour = 0, std::int32_t BackColour = 0);
    void PrintCentered(Surface& picBox, const std::string& TextString, bool ClearFirst = false,
                       std::int32_t TextColour = 0, std::int32_t BackColour = 0);

    // The bar colour used when the caller passes 0: light green.
    static constexpr std::uint32_t kDefaultBar = 0x80FF80;

private:
    cSharedProgress();
    void ShowProgress(Surface& box, QWidget* widget, double CurrentValue, double Maxvalue, const std::string& text,
                      bool showPercent, bool force, std::int32_t ForeColour);
    void PrintDeadCenter(Surface& box, const std::string& text, bool clearFirst, float fontSize,
                         std::int32_t textColour, std::int32_t backColour);
    cSHAREDDelay& Pacer() { return pacer_; }

    float nextRedraw_ = 0; // seconds since midnight
    cSHAREDDelay pacer_; // this service's own pace of message processing
};
