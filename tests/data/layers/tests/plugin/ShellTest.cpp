#include "PluginHost.h"
#include "../page/DrawingTest.cpp"
#include "tools/Naming.h"
