#pragma once
// The look every program of the suite starts with. The windows are laid out in
// twips for the small dialog font of the desktop they were drawn for; the
// application font is set to a face and size of the same metrics, so that
// captions fit their controls. Every window carries the suite's icon.

class QIcon;

namespace rt {

void ApplyProgramLook();

// The suite's icon, an open book, drawn at the usual icon sizes.
QIcon ProgramIcon();

} // namespace rt
