// How the layer's controls show on the accessibility bus.
#pragma once

class QWidget;

// Called once the control's widget is tied to its handle: from then on the bus sees the control
// as what it is (role, name, check state, value) with actions that do what a click does.
void ExposeControl(QWidget* widget);
