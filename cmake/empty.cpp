// The plug-in module is made of the qv_system archive; this unit only gives CMake a source.
