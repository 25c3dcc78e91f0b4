#include "bench/BenchRun.h"
#include "search/TextSearcher.h"
#include "tests/plugin/PluginHost.h"
