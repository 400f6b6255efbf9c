// Writes a fuzz dictionary: the entries of the one given, and the name of
// every simulated flash part as a JSON string, so that the bench.json target
// tries each part without the names being written out twice.
//   dictionary_with_parts BASE.dict OUT.dict
#include <cstdio>
#include <fstream>
#include <iostream>

#include "sim/flash_parts.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dictionary_with_parts BASE.dict OUT.dict\n";
        return 2;
    }
    std::ifstream base(argv[1], std::ios::binary);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << base.rdbuf();
    for (const sim::PartDescription& part : sim::FlashParts()) out << "\"\\\"" << part.name << "\\\"\"\n";
    out.close();
    if (!base || !out) {
        std::cerr << "dictionary_with_parts: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
