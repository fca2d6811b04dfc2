#pragma once
// The text service's work on a control. Kept apart from cSharedText, which
// needs no window.
class QLineEdit;

namespace text {

// Selects the whole text of the box, then lets pending events run.
void HighlightText(QLineEdit* TextControl);

} // namespace text
