import QtQuick
import Vantor

// Children side by side, carried on to the next line when the row is full.
Flow {
    property real gap: Theme.rem(0.375)
    spacing: gap
    flow: Flow.LeftToRight
}
