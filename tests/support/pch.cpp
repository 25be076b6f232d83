// The translation unit that builds the test programs' precompiled header
// (see tests/CMakeLists.txt); it holds no code of its own.
