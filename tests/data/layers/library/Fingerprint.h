// a library header
