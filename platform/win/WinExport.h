// Visibility of the layer's functions: the layer is a shared library, and the plug-in that includes these
// headers is built with hidden visibility, so every exported declaration says so explicitly.
#pragma once

#define QV_WINAPI extern "C++" __attribute__((visibility("default")))
#define WINAPI
#define APIENTRY
#define CALLBACK
