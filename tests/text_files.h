// Reading what the tests compare: a file's bytes, and a stream's from its
// start.
#ifndef ADAMOPT_TESTS_TEXT_FILES_H
#define ADAMOPT_TESTS_TEXT_FILES_H

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

inline std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string contents(std::FILE* stream)
{
    std::string text;
    std::rewind(stream);
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

#endif
