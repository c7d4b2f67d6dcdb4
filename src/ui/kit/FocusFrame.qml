import QtQuick
import Vantor

// The mark of the control that has the keys: a 2 px accent frame over its edge, shown only while
// `shown` and the keys are in use, so that a pointer user never sees it and a press of the pointer
// takes it away until the next Tab or arrow. It covers its parent unless `fills` is false, as for
// a list's highlight, which the list places itself. Over a control filled with the accent it is
// drawn in the accent's own text colour, where an accent frame would vanish. Around a text, whose
// letters run to its edges, it stands `outset` px off them.
FrameMark {}
