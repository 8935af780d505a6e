// Reading what the tests compare: a file's bytes, a stream's from its start,
// and the program's expected output.
#ifndef ADAMOPT_TESTS_TEXT_FILES_H
#define ADAMOPT_TESTS_TEXT_FILES_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

inline std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The expected file of the program's run. CTest gives its path in the
// environment (ADAMOPT_EXPECTED_FILE), not in the compile options, where a
// clone's own path would make every object that reads it differ from clone
// to clone, so that no compiler cache could share it; run by hand from the
// project's root, the checked-in file.
inline std::string expectedOutput()
{
    const char* path = std::getenv("ADAMOPT_EXPECTED_FILE");
    return readFile(path != nullptr ? path : "tests/data/adamopt_expected.txt");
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
