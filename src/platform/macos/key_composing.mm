#include "platform/key_composing.hpp"

namespace vantor {

// The Mac composes keys in its own input method, which has nothing to read at the first key.
void read_key_composing_ahead(QWindow& /*window*/) {}

}  // namespace vantor
