# The loader's entry, the interrupt entries through which the program reaches
# the loader's services, and the jump into the program.
#include "tools/bootpc/int_regs.h"

        .code16
        .section .text.entry, "ax"
        .globl  loader_start
# From the boot sector: CS = DS = ES = SS = 0, SP = 7C00h, DL = boot drive.
loader_start:
        cld
        movzwl  %sp, %esp
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movzbl  %dl, %eax
        pushl   %eax
        calll   LoaderMain              # never returns

        .text
# The caller's registers into g_IntRegs, through CS (= 0, the loader's segment).
.macro SAVE_CALLER
        movl    %eax, %cs:g_IntRegs + REGS_EAX
        movl    %ebx, %cs:g_IntRegs + REGS_EBX
        movl    %ecx, %cs:g_IntRegs + REGS_ECX
        movl    %edx, %cs:g_IntRegs + REGS_EDX
        movl    %esi, %cs:g_IntRegs + REGS_ESI
        movl    %edi, %cs:g_IntRegs + REGS_EDI
        movl    %ebp, %cs:g_IntRegs + REGS_EBP
        movw    %ds, %cs:g_IntRegs + REGS_DS
        movw    %es, %cs:g_IntRegs + REGS_ES
        movb    $0, %cs:g_IntRegs + REGS_CARRY
        movw    %ss, %cs:caller_ss
        movw    %sp, %cs:caller_sp
.endm

# The compiled code wants DS = ES = SS and the direction flag clear.
.macro ON_LOADER_STACK
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $LOADER_STACK_TOP, %esp
        cld
.endm

.macro BACK_TO_CALLER_STACK
        cli
        movw    %cs:caller_ss, %ss
        movw    %cs:caller_sp, %sp
.endm

# The carry into the flags that IRET loads.
.macro SET_CALLER_CARRY
        movw    %sp, %bp
        andw    $0xFFFE, 4(%bp)
        movb    %cs:g_IntRegs + REGS_CARRY, %al
        andw    $1, %ax
        orw     %ax, 4(%bp)
.endm

.macro RESTORE_CALLER
        movl    %cs:g_IntRegs + REGS_EAX, %eax
        movl    %cs:g_IntRegs + REGS_EBX, %ebx
        movl    %cs:g_IntRegs + REGS_ECX, %ecx
        movl    %cs:g_IntRegs + REGS_EDX, %edx
        movl    %cs:g_IntRegs + REGS_ESI, %esi
        movl    %cs:g_IntRegs + REGS_EDI, %edi
        movl    %cs:g_IntRegs + REGS_EBP, %ebp
        movw    %cs:g_IntRegs + REGS_ES, %es
        movw    %cs:g_IntRegs + REGS_DS, %ds
.endm

        .globl  Int21Entry
Int21Entry:
        SAVE_CALLER
        ON_LOADER_STACK
        calll   HandleDosCall
        BACK_TO_CALLER_STACK
        SET_CALLER_CARRY
        RESTORE_CALLER
        iret

# Only the PCI BIOS functions come in; every other INT 1Ah call (the clock
# among them) goes straight to the firmware with nothing touched.
        .globl  Int1AEntry
Int1AEntry:
        cmpb    $0xB1, %ah
        jne     to_firmware
        SAVE_CALLER
        ON_LOADER_STACK
        calll   HandlePciCall
        BACK_TO_CALLER_STACK
        testl   %eax, %eax
        jz      restore_for_firmware
        SET_CALLER_CARRY
        RESTORE_CALLER
        iret
restore_for_firmware:
        RESTORE_CALLER
to_firmware:
        ljmp    *%cs:g_FirmwareInt1A

# Starts the loaded program as DOS starts a .COM: CS = DS = ES = SS = its
# segment, SP = FFFEh with a word 0 on the stack, at offset 100h.
        .globl  LaunchProgram
LaunchProgram:
        cli
        movw    $PROGRAM_SEGMENT, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $0xFFFE, %esp
        movw    $0, (0xFFFE)
        xorl    %eax, %eax
        xorl    %ebx, %ebx
        xorl    %ecx, %ecx
        xorl    %edx, %edx
        xorl    %esi, %esi
        xorl    %edi, %edi
        xorl    %ebp, %ebp
        sti
        ljmp    $PROGRAM_SEGMENT, $0x100

        .data
        .globl  g_FirmwareInt1A
g_FirmwareInt1A:
        .long   0
caller_ss:
        .word   0
caller_sp:
        .word   0

        .section .note.GNU-stack, "", @progbits
