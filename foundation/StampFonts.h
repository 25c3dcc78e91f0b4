// The fourteen fonts a text stamp names by index: the standard (base-14) name it is drawn with and the
// face name of previews and font lists. Null outside 0..13.
#pragma once

const char* GetBase14FontName(int index);
const char* GetWindowsFontName(int index);
