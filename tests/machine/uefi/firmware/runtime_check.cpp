// TVNCHECK.EFI: the UEFI runtime's files and standard input on a real
// firmware, where TVNPROG.EFI cannot reach them (every command that opens a
// file needs an adapter first). Built from this file with the runtime and the
// UEFI layer only; "files", "input" and "keys" runs print what they did, which
// firmware_test.cpp compares, with the files left behind, to what the C
// functions promise.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "app/options.h"
#include "machine/file_ops.h"

namespace {

void Stat(const char* name) {
    struct stat status;
    if (stat(name, &status) != 0) {
        printf("stat %s: none\n", name);
        return;
    }
    printf("stat %s: %s, %lu bytes\n", name, S_ISDIR(status.st_mode) ? "directory" : "file", status.st_size);
}

// A file of TEXT, closed; 1 when it was written whole.
int Written(const char* name, const char* text) {
    FILE* file = fopen(name, "wb");
    if (!file) return 0;
    const size_t length = strlen(text);
    const int whole = fwrite(text, 1, length, file) == length;
    return fclose(file) == 0 && whole;
}

void Replace(const char* newName, const char* text, const char* target) {
    const int written = Written(newName, text);
    printf("replace %s: written %d, replaced %d\n", target, written, int(ReplaceFile(newName, target)));
}

// The calls through which the system cuts and replaces its files.
int Changes(void) {
    FILE* cut = fopen("cut.bin", "wb");
    fwrite("0123456789", 1, 10, cut);
    printf("cut.bin: flushed %d, cut %d", fflush(cut), int(CutFile(cut, 4)));
    fwrite("AB", 1, 2, cut);
    printf(", closed %d\n", fclose(cut));
    Stat("cut.bin");
    Replace("old.$$$", "new", "old.bin");
    Stat("old.$$$");
    Stat("old.bin");
    Replace("two.$$$", "two", "two.bin");
    Replace("three.$$$", "3", "sub");
    Stat("three.$$$");
    Stat("sub\\inner.txt");
    const int removed = remove("three.$$$");
    printf("remove three.$$$ %d, again %d\n", removed, remove("three.$$$"));
    return 0;
}

int Files(void) {
    unsigned char block[1000];
    FILE* made = fopen("made.bin", "wb");
    if (!made) {
        printf("made.bin: not created\n");
        return 1;
    }
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1000; ++i) block[i] = (unsigned char)(round * 1000 + i);
        fwrite(block, 1, sizeof block, made);
    }
    printf("made.bin: closed %d\n", fclose(made));
    Stat("made.bin");
    Stat("sub");
    Stat("sub\\inner.txt");
    Stat("nothing.bin");

    FILE* update = fopen("made.bin", "r+b");
    fseek(update, 10, SEEK_SET);
    fwrite("TVN", 1, 3, update);
    fseek(update, 0, SEEK_END);
    printf("made.bin: end at %ld\n", ftell(update));
    fseek(update, -3000, SEEK_CUR);
    size_t got = fread(block, 1, 16, update);
    printf("made.bin: %d bytes from %ld:", int(got), ftell(update) - long(got));
    for (size_t i = 0; i < got; ++i) printf(" %02X", block[i]);
    printf("\n");
    printf("made.bin: seek before the start %d, at %ld\n", fseek(update, -1, SEEK_SET), ftell(update));
    fclose(update);

    FILE* inner = fopen("sub\\inner.txt", "rb");
    char text[32];
    got = fread(text, 1, sizeof text - 1, inner);
    text[got] = 0;
    printf("sub\\inner.txt: %d bytes, \"%s\", then %d\n", int(got), text, int(fread(text, 1, 1, inner)));
    fclose(inner);

    FILE* old = fopen("old.bin", "wb");
    fwrite("OK", 1, 2, old);
    fclose(old);
    Stat("old.bin");
    printf("create over a folder: %s\n", fopen("sub", "wb") ? "opened" : "refused");
    printf("read a missing file: %s\n", fopen("nothing.bin", "rb") ? "opened" : "refused");
    printf("update a folder: %s\n", fopen("sub", "r+b") ? "opened" : "refused");
    FILE* device = fopen("NUL", "wb");
    printf("create NUL: %s", device ? "opened" : "refused");
    if (device) {
        const int wrote = int(fwrite("12345", 1, 5, device));
        const int flushed = fflush(device);
        printf(", wrote %d, flushed %d, closed %d", wrote, flushed, fclose(device));
    }
    printf("\n");
    return Changes();
}

// Every line of standard input, or the first only, byte by byte as the
// runtime gives them; a CR shows as <CR>.
int Input(bool firstOnly) {
    for (;;) {
        char line[128 * 4];
        size_t n = 0;
        int c;
        while ((c = getc(stdin)) != EOF && c != '\n' && n < sizeof line - 5) {
            if (c == '\r') {
                memcpy(line + n, "<CR>", 4);
                n += 4;
            } else {
                line[n++] = char(c);
            }
        }
        if (c == EOF && n == 0) break;
        line[n] = 0;
        printf("line \"%s\"%s\n", line, c == '\n' ? "" : " without its end");
        if (firstOnly || c == EOF) break;
    }
    printf("end of input\n");
    return 0;
}

}  // namespace

int TvnMain(int argc, char** argv) {
    if (argc == 2 && argv[1][0] == 'f') return Files();
    if (argc == 2 && argv[1][0] == 'i') return Input(false);
    if (argc == 2 && argv[1][0] == 'k') {
        printf("type a line> ");
        return Input(true);
    }
    printf("words:");
    for (int i = 1; i < argc; ++i) printf(" [%s]", argv[i]);
    printf("\n");
    return 1;
}
