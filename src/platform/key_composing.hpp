#pragma once

class QWindow;

namespace vantor {

/// Where the system composes keys for the window's text fields from a table that is read the first
/// time a key is typed into one (dead keys and the compose key on X11), the table is read as soon
/// as a field of `window` first takes the focus, so that the first letter typed does not wait for
/// it. Elsewhere nothing. Main thread only.
void read_key_composing_ahead(QWindow& window);

}  // namespace vantor
