// The physical memory window: one dword moved in 16-bit protected mode, in
// one round trip from real mode and back with interrupts off throughout.
//
// MachWindowReadD and MachWindowWriteD each run one asm statement from saving
// the caller's segments to restoring them, so no code of the compiler's lies
// inside the protected-mode interval. The two switches are near subroutines
// that leave through a far return: they replace their own near return address
// by the far address made of the new code segment and the same offset. Each
// write of CR0 that changes PE is followed by a jump to the next instruction,
// which empties the prefetch queue as the 80386 requires.
#include "machine/machine.h"
#include "platform/phys_window.h"

extern "C" {
// The program's real-mode segments, stored on the way in; protected mode
// reads them through SEL_DATA, whose base is the data segment's.
uint16_t g_RealCodeSegment;
uint16_t g_RealDataSegment;
}

// Entered by a 16-bit near call with interrupts off and the window descriptor
// written. Clobbers EAX and CX; leaves EBX, EDX, ESI, EDI as they were.
asm(R"(
        .pushsection .text.window_switch, "ax"
        .globl  DosEnterProtectedMode
DosEnterProtectedMode:
        movw    %cs, g_RealCodeSegment
        movw    %ds, g_RealDataSegment
        lgdtl   g_GdtPtr
        movl    %cr0, %eax
        orl     $1, %eax                # PE, every other bit as it was
        movl    %eax, %cr0
        jmp     1f                      # empties the prefetch queue, decoded in real mode
1:
        movw    $0x08, %ax              # SEL_WINDOW
        movw    %ax, %es
        movw    $0x18, %ax              # SEL_DATA
        movw    %ax, %ss
        movw    %ax, %ds
        popw    %cx                     # near return offset
        pushw   $0x10                   # SEL_CODE
        pushw   %cx
        lretw

# Entered by a 16-bit near call in protected mode with the dword read (or
# anything) in EAX; returns in real mode with that value in EAX. Clobbers CX.
        .globl  DosReturnToRealMode
DosReturnToRealMode:
        movl    %eax, g_PhysParked
        movl    %cr0, %eax
        andl    $0x7FFFFFFF, %eax       # PG off
        movl    %eax, %cr0
        xorl    %eax, %eax
        movl    %eax, %cr3
        movl    %cr0, %eax
        andl    $0xFFFFFFFE, %eax       # PE off
        movl    %eax, %cr0
        jmp     1f                      # empties the prefetch queue, decoded in protected mode
1:
        movw    g_RealDataSegment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    g_PhysParked, %eax
        popw    %cx                     # near return offset
        pushw   g_RealCodeSegment
        pushw   %cx
        lretw
        .popsection
)");

static_assert(SEL_WINDOW == 0x08 && SEL_CODE == 0x10 && SEL_DATA == 0x18,
              "the switch code above loads these selectors");

uint32_t MachWindowReadD(void) {
    uint32_t value;
    asm volatile("pushw   %%ds\n\t"
                 "pushw   %%es\n\t"
                 "cli\n\t"
                 "calll   %P[storeBase]\n\t"
                 "callw   DosEnterProtectedMode\n\t"
                 "movl    %%es:0, %%eax\n\t"
                 "callw   DosReturnToRealMode\n\t"
                 "sti\n\t"
                 "popw    %%es\n\t"
                 "popw    %%ds"
                 : "=a"(value)
                 : [storeBase] "i"(StoreWindowBase)
                 : "ecx", "edx", "cc", "memory");
    return value;
}

// The value rides in EBX, which StoreWindowBase and the switch preserve.
void MachWindowWriteD(uint32_t value) {
    asm volatile("pushw   %%ds\n\t"
                 "pushw   %%es\n\t"
                 "cli\n\t"
                 "calll   %P[storeBase]\n\t"
                 "callw   DosEnterProtectedMode\n\t"
                 "movl    %%ebx, %%es:0\n\t"
                 "callw   DosReturnToRealMode\n\t"
                 "sti\n\t"
                 "popw    %%es\n\t"
                 "popw    %%ds"
                 : "+b"(value)
                 : [storeBase] "i"(StoreWindowBase)
                 : "eax", "ecx", "edx", "cc", "memory");
}
