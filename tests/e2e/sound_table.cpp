// Writes the table of sound files the player plays (tests/support/
// sound_table.h) into a folder and prints their names, one a line.

#include "support/sound_table.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_table FOLDER\n");
        return 2;
    }
    try {
        for (const pavo::testing::TableSound& sound : pavo::testing::WriteSoundTable(argv[1]))
            std::printf("%s\n", sound.file.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sound_table: %s\n", error.what());
        return 1;
    }
    return 0;
}
