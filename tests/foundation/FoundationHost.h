// Tests of the foundations that call the host.
#pragma once

#include "PluginSession.h"

using FoundationHost = qvtest::PluginSession;
