#pragma once

// The channel lives with the platform, whose media keys and status item post into it.
#include "platform/remote_commands.hpp"
