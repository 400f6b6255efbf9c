#include "machine/uefi/line_editor.h"

#include "machine/uefi/uefi_services.h"

namespace {

const CHAR16 KEY_BACKSPACE = 0x08;
const CHAR16 KEY_ENTER = 0x0D;
const CHAR16 NEW_LINE[] = {'\r', '\n', 0};
// Backspace only moves the cursor, so a blank must overwrite the character before stepping back
// again.
const CHAR16 RUB_OUT[] = {'\b', ' ', '\b', 0};

SIMPLE_TEXT_OUTPUT_INTERFACE* g_EchoTo;

void Echo(const CHAR16* text) { g_EchoTo->OutputString(g_EchoTo, const_cast<CHAR16*>(text)); }

// Waits for the next key; false when the console cannot give one.
bool NextKey(EFI_INPUT_KEY* key) {
    SIMPLE_INPUT_INTERFACE* in = g_Uefi.system->ConIn;
    for (;;) {
        UINTN which;
        if (EFI_ERROR(g_Uefi.boot->WaitForEvent(1, &in->WaitForKey, &which))) return false;
        const EFI_STATUS status = in->ReadKeyStroke(in, key);
        // The event can fire without a readable keystroke, so wait again.
        if (status == EFI_NOT_READY) continue;
        return !EFI_ERROR(status);
    }
}

}  // namespace

size_t EditLine(char* line, size_t size, bool outputRedirected) {
    g_EchoTo = outputRedirected && g_Uefi.system->StdErr ? g_Uefi.system->StdErr : g_Uefi.system->ConOut;
    size_t used = 0;
    EFI_INPUT_KEY key;
    while (NextKey(&key)) {
        const CHAR16 c = key.UnicodeChar;
        if (c == KEY_ENTER) {
            Echo(NEW_LINE);
            line[used++] = '\r';
            line[used++] = '\n';
            return used;
        }
        if (c == KEY_BACKSPACE) {
            if (used) {
                --used;
                Echo(RUB_OUT);
            }
        } else if (c >= 0x20 && c < 0x7F && used + 2 < size) {
            const CHAR16 echo[2] = {c, 0};
            Echo(echo);
            line[used++] = char(c);
        }
    }
    return 0;
}
