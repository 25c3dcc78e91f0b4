// beside document/Records.cpp
