// a helper of the plug-in tests
