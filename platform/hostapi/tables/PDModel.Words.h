// Types of the word finder's part of the PDModel table.
#pragma once

#include "platform/hostapi/PDWordTypes.h"
