// beside page/Drawing.cpp
