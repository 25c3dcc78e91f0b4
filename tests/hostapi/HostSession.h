// Tests of the host interface call through the tables the plug-in imported at its real handshake.
#pragma once

#include "PluginSession.h"

using HostSession = qvtest::PluginSession;
