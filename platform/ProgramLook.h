#pragma once
// The look every program of the suite starts with. The windows are laid out in
// twips for the small dialog font of the desktop they were drawn for; the
// application font is set to a face and size of the same metrics, so that
// captions fit their controls.

namespace rt {

void ApplyProgramLook();

} // namespace rt
