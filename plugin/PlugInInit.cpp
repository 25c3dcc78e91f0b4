// The initialise, unload and did-initialise callbacks: nothing to do yet beyond loading.
#include "plugin/PlugInHandshake.h"

ASBool PluginInit() { return true; }

ASBool PluginUnload() { return true; }

void OnAppDidInitialize(void*) {}
