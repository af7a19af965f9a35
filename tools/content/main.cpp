// vantrelle-content: writes the default content (packages, movies, sounds,
// the trade guide and the edition file) into the folder given.
#include "ContentGenerator.h"

#include <chrono>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vantrelle-content OUTPUT-FOLDER\n";
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        content::ContentGenerator generator;
        const size_t files = generator.WriteAll(argv[1]);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::cout << "vantrelle-content: " << generator.Items().Items().size() << " items, " << files
                  << " files in " << argv[1] << " (" << ms.count() << " ms)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "vantrelle-content: " << e.what() << "\n";
        return 1;
    }
}
