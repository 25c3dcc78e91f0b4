// The version text a plug-in module exports for the host to show (pdfhost --version): a NUL-terminated
// string under this name, looked up like the entry point; a module without it has no version to show.
#pragma once

#define QV_MODULE_VERSION_NAME "QvModuleVersion"
