#pragma once
// The controls of a window as the translation and the template tools both
// walk them: the window's own widgets, controls on tab pages included, less
// the parts composite widgets build for themselves, menus (their items are
// actions) and other windows parented to it.
#include <QList>

class QWidget;

namespace lang {

bool IsControl(QWidget* w, QWidget* form);

// Every control of form, in the order the window made them.
QList<QWidget*> Controls(QWidget* form);

} // namespace lang
